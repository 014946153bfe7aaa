// Read-only table models over the arrays the service and feed layers hand out. A rebuild swaps
// one shared pointer and resets the model: the views ask only for the rows they paint, so a list
// of ten thousand notifications costs no more to refill than a list of ten.
#pragma once

#include "U_API_Wrapper.h"
#include "U_RSSReader.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

// A text from the site as the lists show it: plain text, without the characters that would let
// it reorder what follows it (bidirectional embeddings, overrides and isolates).
QString Site_Text(const std::string& utf8);
// A tooltip that shows text exactly as it stands (markup appears as typed), wrapped, and cut
// short when long.
QString Tool_Tip_Of(const QString& text);

template <class T_Record> class T_Array_Model : public QAbstractTableModel {
public:
    using T_Array = std::vector<T_Record>;
    using T_Field = const std::string T_Record::*;

    T_Array_Model(QStringList headers, std::vector<T_Field> fields, QObject* parent = nullptr)
        : QAbstractTableModel(parent), Headers(std::move(headers)), Fields(std::move(fields)) {}

    // Shows exactly the given array, in its order: row i is element i.
    void Set_Records(std::shared_ptr<const T_Array> records) {
        beginResetModel();
        Shown = std::move(records);
        endResetModel();
    }
    void Clear() { Set_Records(nullptr); }
    const std::shared_ptr<const T_Array>& Records() const { return Shown; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() || !Shown ? 0 : static_cast<int>(Shown->size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(Fields.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || !Shown || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
            return {};
        const T_Record& r = (*Shown)[static_cast<std::size_t>(index.row())];
        const std::string& text = r.*Fields[static_cast<std::size_t>(index.column())];
        QString shown = Site_Text(text);
        return role == Qt::ToolTipRole ? Tool_Tip_Of(shown) : shown;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < Headers.size())
            return Headers[section];
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    QStringList Headers;
    std::vector<T_Field> Fields;
    std::shared_ptr<const T_Array> Shown;
};

// Columns "Message", "Date-time", "Sender"; headers are translated when the model is made.
class T_Notifications_Model : public T_Array_Model<T_Notification_Record> {
public:
    explicit T_Notifications_Model(QObject* parent = nullptr)
        : T_Array_Model({QCoreApplication::translate("T_Notifications_Model", "Message"),
                         QCoreApplication::translate("T_Notifications_Model", "Date-time"),
                         QCoreApplication::translate("T_Notifications_Model", "Sender")},
                        {&T_Notification_Record::Msg_Txt, &T_Notification_Record::Created_At,
                         &T_Notification_Record::Sender},
                        parent) {}
};

// Columns "New/modified product", "Date/time", "Description".
class T_RSS_Model : public T_Array_Model<T_RSS_Record> {
public:
    explicit T_RSS_Model(QObject* parent = nullptr)
        : T_Array_Model({QCoreApplication::translate("T_RSS_Model", "New/modified product"),
                         QCoreApplication::translate("T_RSS_Model", "Date/time"),
                         QCoreApplication::translate("T_RSS_Model", "Description")},
                        {&T_RSS_Record::title, &T_RSS_Record::pubDate, &T_RSS_Record::description},
                        parent) {}
};
