// Read-only table models over the arrays the service and feed layers hand out, sorted by a
// clicked column and narrowed by the filter text. A model keeps the shown array by its shared
// pointer and, beside it, which record each row shows: a row is a position in that order, never
// an index into the array.
//
// What a new list, a sort or a filter needs is worked out away from painting: each record's
// instant once per list, text columns' collation order once per list and column, then the rows.
// Long lists are worked out in slices between which the event loop runs; the old rows stay shown
// (and clickable) until the new ones are complete.
#pragma once

#include "U_API_Wrapper.h"
#include "U_List_Dates.h"
#include "U_RSSReader.h"
#include "U_Task.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QTimer;
class QTreeView;
class T_Slicer;

// A text from the site as the lists show it: plain text, without the characters that would let
// it reorder what follows it (bidirectional embeddings, overrides and isolates).
QString Site_Text(std::string_view utf8);
// A tooltip that shows text exactly as it stands (markup appears as typed), wrapped, and cut
// short when long.
QString Tool_Tip_Of(const QString& text);

class T_List_Model : public QAbstractTableModel {
    Q_OBJECT

public:
    enum T_Column_Kind { ck_Text, ck_Date };
    struct T_Column {
        QString Header;
        T_Column_Kind Kind = ck_Text;
    };

    explicit T_List_Model(std::vector<T_Column> columns, QObject* parent = nullptr);
    ~T_List_Model() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // column -1: the site's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Rows whose text columns hold every word of text, ignoring case; all rows for a blank text.
    void Set_Filter(const QString& text);
    // How many records the shown list holds, whether shown or filtered out.
    int Record_Count() const;
    // The index in the shown array of the record that row shows; nullopt for no such row.
    std::optional<std::size_t> Record_Of(int row) const;
    // A list, sort or filter is still being worked out; the rows shown are the previous ones.
    bool Busy() const { return Working.Valid() && !Working.Done(); }

    // Lists of at least from_records are worked out in slices of slice; smaller ones at once.
    void Set_Slicing(std::size_t from_records, std::chrono::microseconds slice);
    // What the date column counts as today from now on; without it, the clock's date.
    void Set_Today(const QDate& today);
    T_Column_Kind Column_Kind(int column) const {
        return Columns[static_cast<std::size_t>(column)].Kind;
    }
    // Which rows are unread has changed: they are painted and described anew.
    void Unread_Changed();

signals:
    // New rows are shown: a new list, another order or another filter.
    void Rows_Changed();

protected:
    // The latest list given (shown or being worked out), and the shown one.
    virtual std::size_t Latest_Size() const = 0;
    virtual std::string_view Latest_Text(std::size_t record, int column) const = 0;
    virtual std::string_view Shown_Text(std::size_t record, int column) const = 0;
    // The latest list becomes the shown one.
    virtual void Show_Latest() = 0;
    // A record of the shown list is unread: bold, and described so to screen readers.
    virtual bool Shown_Unread(std::size_t record) const = 0;
    // A new list was given: work out its rows.
    void Latest_Changed();

private:
    std::vector<T_Column> Columns;
    struct T_Keys;
    // Rows, each a record, and the order and filter they were worked out with.
    struct T_Rows {
        std::vector<std::int32_t> Records;
        int Column = -1;
        Qt::SortOrder Order = Qt::AscendingOrder;
        QStringList Words;
    };
    struct T_Result;

    std::shared_ptr<T_Keys> Latest_Keys;
    std::shared_ptr<T_Keys> Shown_Keys;
    // The latest list is the one shown, or a new one's rows are still being worked out.
    bool Latest_Shown() const { return Latest_Keys == Shown_Keys; }
    T_Rows Rows;
    int Sort_Column = -1;
    Qt::SortOrder Sort_Order = Qt::AscendingOrder;
    QStringList Filter_Words;

    T_Task<> Working;
    std::unique_ptr<T_Result> Result;
    std::size_t Slicing_From;
    std::chrono::microseconds Slice;

    T_Zone_Table Zone;
    T_Date_Style Date_Style;
    QDate Today;
    bool Today_Fixed = false;
    QTimer* Day_Timer = nullptr;

    void Restart();
    T_Task<> Work_Out(std::shared_ptr<T_Keys> keys, bool new_list);
    T_Task<> Rank_Text(T_Keys& keys, int column, T_Slicer& slicer);
    bool Matches(std::size_t record, const QStringList& words) const;
    void Apply();
    void Dates_Changed();
    void Start_Day_Timer();
    void Next_Day();
};

template <class T_Record> class T_Array_Model : public T_List_Model {
public:
    using T_Array = std::vector<T_Record>;
    using T_Field = const std::string T_Record::*;

    T_Array_Model(std::vector<T_Column> columns, std::vector<T_Field> fields,
                  QObject* parent = nullptr)
        : T_List_Model(std::move(columns), parent), Fields(std::move(fields)) {}

    // Shows the array in the current order and filter; without a sort, row i is element i.
    void Set_Records(std::shared_ptr<const T_Array> records) {
        Latest = std::move(records);
        Latest_Changed();
    }
    // The array last given: shown, or shown as soon as its rows are worked out.
    const std::shared_ptr<const T_Array>& Records() const { return Latest; }
    // The record a row shows; null for no such row.
    const T_Record* Record_At(int row) const {
        const std::optional<std::size_t> record = Record_Of(row);
        return record ? &(*Shown)[*record] : nullptr;
    }
    // Which records are unread; without a test, none is.
    void Set_Unread_Test(std::function<bool(const T_Record&)> test) {
        Unread_Test = std::move(test);
        Unread_Changed();
    }

protected:
    std::size_t Latest_Size() const override { return Latest ? Latest->size() : 0; }
    std::string_view Latest_Text(std::size_t record, int column) const override {
        return (*Latest)[record].*Fields[static_cast<std::size_t>(column)];
    }
    std::string_view Shown_Text(std::size_t record, int column) const override {
        return (*Shown)[record].*Fields[static_cast<std::size_t>(column)];
    }
    void Show_Latest() override {
        Release_Later(std::move(Shown));
        Shown = Latest;
    }
    bool Shown_Unread(std::size_t record) const override {
        return Unread_Test && Unread_Test((*Shown)[record]);
    }

private:
    std::vector<T_Field> Fields;
    std::function<bool(const T_Record&)> Unread_Test;
    std::shared_ptr<const T_Array> Latest;
    std::shared_ptr<const T_Array> Shown;

    // Freeing a hundred thousand records takes milliseconds: not in the pass that shows the new
    // ones.
    void Release_Later(std::shared_ptr<const T_Array> list) {
        if (list)
            QMetaObject::invokeMethod(
                this, [list = std::move(list)] {}, Qt::QueuedConnection);
    }
};

// Columns "Message", "Date-time", "Sender"; headers are translated when the model is made.
class T_Notifications_Model : public T_Array_Model<T_Notification_Record> {
public:
    explicit T_Notifications_Model(QObject* parent = nullptr)
        : T_Array_Model(
              {{QCoreApplication::translate("T_Notifications_Model", "Message"), ck_Text},
               {QCoreApplication::translate("T_Notifications_Model", "Date-time"), ck_Date},
               {QCoreApplication::translate("T_Notifications_Model", "Sender"), ck_Text}},
              {&T_Notification_Record::Msg_Txt, &T_Notification_Record::Created_At,
               &T_Notification_Record::Sender},
              parent) {}
};

// Columns "New/modified product", "Date/time", "Description".
class T_RSS_Model : public T_Array_Model<T_RSS_Record> {
public:
    explicit T_RSS_Model(QObject* parent = nullptr)
        : T_Array_Model(
              {{QCoreApplication::translate("T_RSS_Model", "New/modified product"), ck_Text},
               {QCoreApplication::translate("T_RSS_Model", "Date/time"), ck_Date},
               {QCoreApplication::translate("T_RSS_Model", "Description"), ck_Text}},
              {&T_RSS_Record::title, &T_RSS_Record::pubDate, &T_RSS_Record::description}, parent) {}
};

// Sizes a list's columns from what they show, at once and again whenever the font changes or a
// new list arrives: a date column to its header and the widest text the date style writes, the
// other columns to their header and a sample of rows, within a bound; the stretching column
// takes the rest of the width. A column the user has resized keeps its width until the font
// changes.
class T_Column_Fitter : public QObject {
public:
    T_Column_Fitter(QTreeView* view, int stretching_column);
    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeView* View;
    int Stretching;
    bool Fitting = false;
    std::vector<bool> Resized_By_User;
};
