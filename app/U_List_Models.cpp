#include "U_List_Models.h"

#include "U_Qt_Event_Loop.h"
#include "U_Slicer.h"

#include <QCollator>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>
#include <QVarLengthArray>

#include <algorithm>
#include <numeric>

namespace {

// Longer texts are cut in the tooltip; the whole text stays in the cell.
constexpr qsizetype Tool_Tip_Chars = 600;

// Lists shorter than this are worked out at once, however long that takes: a few milliseconds.
constexpr std::size_t Default_Slicing_From = 2000;
// Records between two looks at the clock.
constexpr std::size_t Records_Per_Look = 64;

bool Is_Direction_Control(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::vector<std::int32_t> Site_Order(std::size_t count) {
    std::vector<std::int32_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    return order;
}

// A stable merge sort that offers the loop a pause every few thousand steps: std::stable_sort
// over a hundred thousand records would hold it for tens of milliseconds.
template <class T_Less>
T_Task<> Sort_Sliced(std::vector<std::int32_t>& v, T_Less less, T_Slicer& slicer) {
    constexpr std::size_t Run = 256;
    constexpr std::size_t Merge_Step = 4096;
    const std::size_t n = v.size();
    for (std::size_t from = 0; from < n; from += Run) {
        const auto begin = v.begin() + static_cast<std::ptrdiff_t>(from);
        std::stable_sort(begin, begin + static_cast<std::ptrdiff_t>(std::min(Run, n - from)), less);
        T_Slicer::T_Pause pause = slicer.Pause();
        co_await pause;
    }
    std::vector<std::int32_t> merged(n);
    for (std::size_t width = Run; width < n; width *= 2) {
        for (std::size_t low = 0; low < n; low += 2 * width) {
            const std::size_t mid = std::min(low + width, n);
            const std::size_t high = std::min(low + 2 * width, n);
            std::size_t i = low, j = mid, k = low;
            while (k < high) {
                // The left run wins ties: equal records keep their order.
                for (const std::size_t stop = std::min(high, k + Merge_Step); k < stop; ++k)
                    merged[k] = j < high && (i >= mid || less(v[j], v[i])) ? v[j++] : v[i++];
                T_Slicer::T_Pause pause = slicer.Pause();
                co_await pause;
            }
        }
        v.swap(merged);
    }
}

// Every later word holds one of the earlier ones: rows that hold the later words are among
// those that held the earlier ones.
bool Narrows(const QStringList& later, const QStringList& earlier) {
    return std::all_of(earlier.begin(), earlier.end(), [&later](const QString& word) {
        return std::any_of(later.begin(), later.end(), [&word](const QString& longer) {
            return longer.contains(word, Qt::CaseInsensitive);
        });
    });
}

} // namespace

QString Site_Text(std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text.removeIf([](QChar c) { return Is_Direction_Control(c.unicode()); });
    return text;
}

QString Tool_Tip_Of(const QString& text) {
    if (text.isEmpty())
        return {};
    QString shown = text.size() > Tool_Tip_Chars ? text.left(Tool_Tip_Chars) + u'\u2026' : text;
    // Qt takes a tooltip that looks like markup as markup; escaped inside a paragraph of its
    // own it is plain text, and a rich tooltip is wrapped to the screen.
    return QStringLiteral("<p style='white-space:pre-wrap'>") + shown.toHtmlEscaped() +
           QStringLiteral("</p>");
}

// ---- T_List_Model -------------------------------------------------------------------------

// What one list's records sort by, worked out once for the list.
struct T_List_Model::T_Keys {
    explicit T_Keys(std::size_t columns) : Ranks(columns) {}
    std::size_t Count = 0;
    bool Dates_Ready = false;
    // Each record's instant, from the date column, once the list has been sorted by date;
    // No_Instant for a text that is no date.
    std::vector<std::int64_t> Instants;
    // Per text column, each record's place in the collation order (equal texts share one);
    // empty until the list is sorted by the column.
    std::vector<std::vector<std::int32_t>> Ranks;
    // The whole list in the last order asked for; a new filter starts from it.
    bool Order_Ready = false;
    int Order_Column = -1;
    Qt::SortOrder Order_Order = Qt::AscendingOrder;
    std::vector<std::int32_t> Order;
};

// Rows worked out, to be shown.
struct T_List_Model::T_Result {
    std::shared_ptr<T_Keys> Keys;
    bool New_List = false;
    T_Rows Rows;
};

T_List_Model::T_List_Model(std::vector<T_Column> columns, QObject* parent)
    : QAbstractTableModel(parent), Columns(std::move(columns)),
      Shown_Keys(std::make_shared<T_Keys>(Columns.size())), Slicing_From(Default_Slicing_From),
      Slice(T_Slicer::Default_Slice), Today(QDate::currentDate()) {
    Shown_Keys->Dates_Ready = true;
    Latest_Keys = Shown_Keys;
    Day_Timer = new QTimer(this);
    Day_Timer->setSingleShot(true);
    connect(Day_Timer, &QTimer::timeout, this, &T_List_Model::Next_Day);
    Start_Day_Timer();
}

T_List_Model::~T_List_Model() = default;

int T_List_Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Rows.Records.size());
}

int T_List_Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Columns.size());
}

QVariant T_List_Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= Rows.Records.size())
        return {};
    const auto record =
        static_cast<std::size_t>(Rows.Records[static_cast<std::size_t>(index.row())]);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (Columns[static_cast<std::size_t>(column)].Kind == ck_Date) {
            const std::int64_t instant = Shown_Keys->Dates_Ready
                                             ? Shown_Keys->Instants[record]
                                             : Instant_Of(Shown_Text(record, column), Zone);
            if (instant != No_Instant)
                return Date_Style.Text(instant, Today, Zone);
        }
        return Site_Text(Shown_Text(record, column));
    case Qt::ToolTipRole:
        // For a date, the site's own text.
        return Tool_Tip_Of(Site_Text(Shown_Text(record, column)));
    case Qt::FontRole:
        if (Shown_Unread(record)) {
            // Only the weight: the rest comes from the list's own font, which follows the
            // desktop's.
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::AccessibleDescriptionRole:
        // Screen readers are told in words what the weight shows.
        return Shown_Unread(record) ? tr("unread") : QVariant();
    default:
        return {};
    }
}

QVariant T_List_Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 ||
        static_cast<std::size_t>(section) >= Columns.size())
        return {};
    const T_Column& column = Columns[static_cast<std::size_t>(section)];
    if (role == Qt::DisplayRole)
        return column.Header;
    // The first click on a date shows the newest first.
    if (role == Qt::InitialSortOrderRole)
        return column.Kind == ck_Date ? Qt::DescendingOrder : Qt::AscendingOrder;
    return {};
}

Qt::ItemFlags T_List_Model::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void T_List_Model::sort(int column, Qt::SortOrder order) {
    if (column < 0 || static_cast<std::size_t>(column) >= Columns.size())
        column = -1;
    if (column == Sort_Column && (column < 0 || order == Sort_Order))
        return;
    Sort_Column = column;
    Sort_Order = order;
    Restart();
}

void T_List_Model::Set_Filter(const QString& text) {
    const QStringList words = text.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words == Filter_Words)
        return;
    Filter_Words = words;
    Restart();
}

int T_List_Model::Record_Count() const {
    return static_cast<int>(Shown_Keys->Count);
}

std::optional<std::size_t> T_List_Model::Record_Of(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= Rows.Records.size())
        return std::nullopt;
    return static_cast<std::size_t>(Rows.Records[static_cast<std::size_t>(row)]);
}

void T_List_Model::Set_Slicing(std::size_t from_records, std::chrono::microseconds slice) {
    Slicing_From = from_records;
    Slice = slice;
}

void T_List_Model::Set_Today(const QDate& today) {
    Today = today;
    Today_Fixed = true;
    Dates_Changed();
}

void T_List_Model::Unread_Changed() {
    // A new list on its way is shown by a reset, which paints every row anyway; the view's
    // answer to a change of every row costs a look at each of them.
    if (Latest_Shown() && !Rows.Records.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {Qt::FontRole, Qt::AccessibleDescriptionRole});
}

void T_List_Model::Dates_Changed() {
    if (Rows.Records.empty())
        return;
    for (std::size_t c = 0; c < Columns.size(); ++c)
        if (Columns[c].Kind == ck_Date)
            emit dataChanged(index(0, static_cast<int>(c)),
                             index(rowCount() - 1, static_cast<int>(c)), {Qt::DisplayRole});
}

void T_List_Model::Start_Day_Timer() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0));
    // A second late, so that the new day has surely begun.
    Day_Timer->start(static_cast<int>(
        std::clamp<qint64>(now.msecsTo(midnight) + 1000, 1000, qint64{24} * 3600 * 1000)));
}

void T_List_Model::Next_Day() {
    // The zone's rules may have changed with the system's as well.
    Zone = T_Zone_Table();
    if (!Today_Fixed)
        Today = QDate::currentDate();
    Dates_Changed();
    Start_Day_Timer();
}

void T_List_Model::Latest_Changed() {
    Latest_Keys = std::make_shared<T_Keys>(Columns.size());
    Restart();
}

void T_List_Model::Restart() {
    Working.Reset();
    Result.reset();
    Working = Work_Out(Latest_Keys, !Latest_Shown());
    // At once when the work did not pause.
    Working.On_Done([this] { Apply(); });
}

T_Task<> T_List_Model::Work_Out(std::shared_ptr<T_Keys> keys, bool new_list) {
    const std::size_t count = Latest_Size();
    T_Event_Loop* loop = count >= Slicing_From ? &Qt_Event_Loop() : nullptr;
    {
        // A long list starts on a pass of its own: the one that handed it over has work of its
        // own to finish.
        T_Slicer first(loop, std::chrono::microseconds(0));
        T_Slicer::T_Pause pause = first.Pause();
        co_await pause;
    }
    T_Slicer slicer(loop, Slice);
    const int column = Sort_Column;
    const Qt::SortOrder order = Sort_Order;
    const QStringList words = Filter_Words;

    keys->Count = count;
    // Every instant is needed only to sort by date; the rows shown work theirs out as they are
    // painted.
    const bool by_date = column >= 0 && Columns[static_cast<std::size_t>(column)].Kind == ck_Date;
    if (by_date && !keys->Dates_Ready) {
        std::vector<std::int64_t> instants(count, No_Instant);
        const auto date = std::find_if(Columns.begin(), Columns.end(),
                                       [](const T_Column& c) { return c.Kind == ck_Date; });
        if (date != Columns.end()) {
            const int date_column = static_cast<int>(date - Columns.begin());
            for (std::size_t i = 0; i < count; ++i) {
                instants[i] = Instant_Of(Latest_Text(i, date_column), Zone);
                if (i % Records_Per_Look == 0) {
                    T_Slicer::T_Pause pause = slicer.Pause();
                    co_await pause;
                }
            }
        }
        keys->Instants = std::move(instants);
        keys->Dates_Ready = true;
    }

    const bool ordered = keys->Order_Ready && keys->Order_Column == column &&
                         (column < 0 || keys->Order_Order == order);
    if (!ordered) {
        std::vector<std::int32_t> all;
        if (column >= 0) {
            all = Site_Order(count);
            const bool down = order == Qt::DescendingOrder;
            if (Columns[static_cast<std::size_t>(column)].Kind == ck_Date) {
                // Texts that are no date come last either way.
                const std::vector<std::int64_t>& at = keys->Instants;
                auto less = [&at, down](std::int32_t a, std::int32_t b) {
                    const std::int64_t x = at[static_cast<std::size_t>(a)];
                    const std::int64_t y = at[static_cast<std::size_t>(b)];
                    if (x == No_Instant || y == No_Instant)
                        return x != No_Instant && y == No_Instant;
                    return down ? x > y : x < y;
                };
                T_Task<> sorting = Sort_Sliced(all, less, slicer);
                co_await sorting;
            } else {
                std::vector<std::int32_t>& rank = keys->Ranks[static_cast<std::size_t>(column)];
                if (rank.size() != count) {
                    T_Task<> ranking = Rank_Text(*keys, column, slicer);
                    co_await ranking;
                }
                auto less = [&rank, down](std::int32_t a, std::int32_t b) {
                    const std::int32_t x = rank[static_cast<std::size_t>(a)];
                    const std::int32_t y = rank[static_cast<std::size_t>(b)];
                    return down ? x > y : x < y;
                };
                T_Task<> sorting = Sort_Sliced(all, less, slicer);
                co_await sorting;
            }
        }
        keys->Order = std::move(all);
        keys->Order_Column = column;
        keys->Order_Order = order;
        keys->Order_Ready = true;
    }

    auto result = std::make_unique<T_Result>();
    result->Keys = keys;
    result->New_List = new_list;
    result->Rows.Column = column;
    result->Rows.Order = order;
    result->Rows.Words = words;
    const std::vector<std::int32_t> all = column >= 0 ? keys->Order : Site_Order(count);
    if (words.isEmpty()) {
        result->Rows.Records = all;
    } else {
        // Typing on narrows the rows shown: only they need a look.
        const bool narrowing = !new_list && Rows.Column == column &&
                               (column < 0 || Rows.Order == order) && Narrows(words, Rows.Words);
        const std::vector<std::int32_t> from = narrowing ? Rows.Records : all;
        for (std::size_t k = 0; k < from.size(); ++k) {
            if (Matches(static_cast<std::size_t>(from[k]), words))
                result->Rows.Records.push_back(from[k]);
            if (k % Records_Per_Look == 0) {
                T_Slicer::T_Pause pause = slicer.Pause();
                co_await pause;
            }
        }
    }
    Result = std::move(result);
}

T_Task<> T_List_Model::Rank_Text(T_Keys& keys, int column, T_Slicer& slicer) {
    const std::size_t count = Latest_Size();
    // As a person orders names: case aside, "Product 9" before "Product 10". The C locale
    // would compare code points ("Z" before "a"); the common order is English's.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::vector<QCollatorSortKey> sort_keys;
    sort_keys.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        sort_keys.push_back(collator.sortKey(Site_Text(Latest_Text(i, column))));
        if (i % Records_Per_Look == 0) {
            T_Slicer::T_Pause pause = slicer.Pause();
            co_await pause;
        }
    }
    std::vector<std::int32_t> order = Site_Order(count);
    auto less = [&sort_keys](std::int32_t a, std::int32_t b) {
        return sort_keys[static_cast<std::size_t>(a)].compare(
                   sort_keys[static_cast<std::size_t>(b)]) < 0;
    };
    T_Task<> sorting = Sort_Sliced(order, less, slicer);
    co_await sorting;
    std::vector<std::int32_t> rank(count);
    std::int32_t place = 0;
    for (std::size_t k = 0; k < count; ++k) {
        if (k > 0 && less(order[k - 1], order[k]))
            ++place;
        rank[static_cast<std::size_t>(order[k])] = place;
        if (k % Records_Per_Look == 0) {
            T_Slicer::T_Pause pause = slicer.Pause();
            co_await pause;
        }
    }
    keys.Ranks[static_cast<std::size_t>(column)] = std::move(rank);
    // A hundred thousand keys take milliseconds to free as well.
    while (!sort_keys.empty()) {
        const std::size_t freed = std::min(sort_keys.size(), Records_Per_Look * 16);
        sort_keys.erase(sort_keys.end() - static_cast<std::ptrdiff_t>(freed), sort_keys.end());
        T_Slicer::T_Pause pause = slicer.Pause();
        co_await pause;
    }
}

bool T_List_Model::Matches(std::size_t record, const QStringList& words) const {
    QVarLengthArray<QString, 4> texts;
    for (std::size_t c = 0; c < Columns.size(); ++c)
        if (Columns[c].Kind == ck_Text)
            texts.push_back(Site_Text(Latest_Text(record, static_cast<int>(c))));
    return std::all_of(words.begin(), words.end(), [&texts](const QString& word) {
        return std::any_of(texts.begin(), texts.end(), [&word](const QString& text) {
            return text.contains(word, Qt::CaseInsensitive);
        });
    });
}

void T_List_Model::Apply() {
    std::unique_ptr<T_Result> result = std::move(Result);
    if (!result)
        return;
    if (result->New_List) {
        beginResetModel();
        Show_Latest();
        Shown_Keys = result->Keys;
        Rows = std::move(result->Rows);
        endResetModel();
    } else {
        // The same records in another order or filter: the selection and the current row stay
        // on their record, or go when it is filtered out.
        emit layoutAboutToBeChanged();
        const QModelIndexList from = persistentIndexList();
        if (!from.isEmpty()) {
            std::vector<std::int32_t> row_of(Shown_Keys->Count, -1);
            const std::vector<std::int32_t>& records = result->Rows.Records;
            for (std::size_t r = 0; r < records.size(); ++r)
                row_of[static_cast<std::size_t>(records[r])] = static_cast<std::int32_t>(r);
            QModelIndexList to;
            to.reserve(from.size());
            for (const QModelIndex& i : from) {
                const std::int32_t row = row_of[static_cast<std::size_t>(
                    Rows.Records[static_cast<std::size_t>(i.row())])];
                to << (row < 0 ? QModelIndex() : createIndex(row, i.column()));
            }
            changePersistentIndexList(from, to);
        }
        Rows = std::move(result->Rows);
        emit layoutChanged();
    }
    emit Rows_Changed();
}

// ---- T_Column_Fitter ----------------------------------------------------------------------

namespace {

// Rows measured for a text column, spread over the list.
constexpr int Sample_Rows = 100;
// The widest a fitted column gets, in average characters; the rest of a text shows in its
// tooltip.
constexpr int Widest_Chars = 32;

} // namespace

T_Column_Fitter::T_Column_Fitter(QTreeView* view, int stretching_column)
    : QObject(view), View(view), Stretching(stretching_column) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(stretching_column, QHeaderView::Stretch);
    Resized_By_User.assign(static_cast<std::size_t>(view->model()->columnCount()), false);
    connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int) {
        if (!Fitting && section >= 0 && static_cast<std::size_t>(section) < Resized_By_User.size())
            Resized_By_User[static_cast<std::size_t>(section)] = true;
    });
    connect(view->model(), &QAbstractItemModel::modelReset, this, &T_Column_Fitter::Fit);
    view->installEventFilter(this);
    Fit();
}

bool T_Column_Fitter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == View && event->type() == QEvent::FontChange) {
        std::fill(Resized_By_User.begin(), Resized_By_User.end(), false);
        Fit();
    }
    return QObject::eventFilter(watched, event);
}

void T_Column_Fitter::Fit() {
    QHeaderView* header = View->header();
    const QAbstractItemModel* model = View->model();
    const auto* list = qobject_cast<const T_List_Model*>(model);
    // Measured in bold, as an unread row shows its texts.
    QFont bold = View->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const int padding = 2 * metrics.averageCharWidth();
    const int widest = Widest_Chars * metrics.averageCharWidth();
    const int rows = model->rowCount();
    const int samples = std::min(rows, Sample_Rows);
    Fitting = true;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (column == Stretching || Resized_By_User[static_cast<std::size_t>(column)])
            continue;
        int content = 0;
        if (list && list->Column_Kind(column) == T_List_Model::ck_Date)
            for (const QString& sample : T_Date_Style().Widest_Samples())
                content = std::max(content, metrics.horizontalAdvance(sample));
        for (int k = 0; k < samples; ++k) {
            const int row = static_cast<int>(static_cast<qint64>(k) * rows / samples);
            const QString text = model->index(row, column).data().toString();
            content = std::max(content, metrics.horizontalAdvance(text));
        }
        header->resizeSection(
            column, std::max(header->sectionSizeHint(column), std::min(content + padding, widest)));
    }
    Fitting = false;
}
