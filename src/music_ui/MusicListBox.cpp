#include "music_ui/MusicListBox.h"

#include <QPainter>
#include <QResizeEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <QHelpEvent>
#include <QScrollBar>
#include <QToolTip>

#include "music/MusicList.h"
#include "music/SoundTypes.h"
#include "shell/PathHelpers.h"
#include "music_ui/ListAppearance.h"
#include "shell/TextHelpers.h"

namespace {

// Draws one line: " N. " in the number colour and the title in the font colour; the selected
// line whole in the list colour on the number colour.
class TMusicLineDelegate : public QStyledItemDelegate {
 public:
  explicit TMusicLineDelegate(TMusicListBox* list) : QStyledItemDelegate(list), list_(list) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    // Every line of a screenful comes through here: no painter state is saved, and the font's
    // metrics are the list's, kept from its last font change.
    const QRect r = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QString prefix = u' ' + QString::number(index.row() + 1) + QStringLiteral(". ");
    const QString title = index.data(Qt::DisplayRole).toString();
    const QFontMetrics& metrics = list_->Metrics();
    // Side by side, a long title must stop at its own column.
    const bool clip = list_->ColumnCount() > 1 || list_->Columns() != 0;
    if (clip)
      painter->setClipRect(r);
    painter->setFont(list_->font());
    const int baseline = r.top() + list_->OffsetTop() + metrics.ascent();
    if (selected) {
      painter->fillRect(r, list_->NumberColor());
      painter->setPen(list_->ListColor());
      painter->drawText(r.left(), baseline, prefix + title);
    } else {
      painter->fillRect(r, list_->ListColor());
      painter->setPen(list_->NumberColor());
      painter->drawText(r.left(), baseline, prefix);
      painter->setPen(list_->FontColor());
      painter->drawText(r.left() + metrics.horizontalAdvance(prefix), baseline, title);
    }
    if (clip)
      painter->setClipping(false);
  }

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    const int columns = std::max(1, list_->ColumnCount());
    const int width = list_->Columns() == 0 ? list_->viewport()->width()
                                            : list_->viewport()->width() / columns;
    return {std::max(1, width), std::max(1, list_->LineHeight())};
  }

 private:
  TMusicListBox* list_;
};

}  // namespace

TMusicListModel::TMusicListModel(QObject* parent) : QAbstractListModel(parent) {}

int TMusicListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

QVariant TMusicListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
    return {};
  // Looked up by index every time: the view never holds an entry.
  const FList* entry = index.isValid() && index.row() < rows_ ? GetEntry(index.row()) : nullptr;
  return entry ? QVariant(entry->S1) : QVariant();
}

void TMusicListModel::Refill() {
  beginResetModel();
  rows_ = MusicCount();
  endResetModel();
}

void TMusicListModel::Empty() {
  if (rows_ == 0)
    return;
  beginResetModel();
  rows_ = 0;
  endResetModel();
}

void TMusicListModel::EntryChanged(int row) {
  if (row >= 0 && row < rows_)
    emit dataChanged(index(row), index(row), {Qt::DisplayRole});
}

TMusicListBox::TMusicListBox(QWidget* parent) : QListView(parent), model_(new TMusicListModel(this)) {
  setObjectName(QStringLiteral("ListBox1"));
  setAccessibleName(QStringLiteral("Список звуковых файлов"));
  setModel(model_);
  setItemDelegate(new TMusicLineDelegate(this));
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFrameShape(QFrame::NoFrame);
  setCursor(Qt::PointingHandCursor);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DragDrop);
  setDropIndicatorShown(true);
  setResizeMode(QListView::Adjust);
  setLayoutMode(QListView::SinglePass);
  setFlow(QListView::TopToBottom);
  QFont designed(QStringLiteral("Arial"));
  designed.setPixelSize(10);
  setFont(designed);
  ApplyPalette();
  ApplyMetrics();
  ApplyColumns();
}

void TMusicListBox::SetListColor(const QColor& color) {
  listColor_ = color;
  ApplyPalette();
  viewport()->update();
}

void TMusicListBox::SetFontColor(const QColor& color) {
  fontColor_ = color;
  ApplyPalette();
  viewport()->update();
}

void TMusicListBox::SetNumberColor(const QColor& color) {
  numberColor_ = color;
  viewport()->update();
}

void TMusicListBox::SetInterval(int interval) {
  interval_ = std::clamp(interval, 0, 2);
  ApplyMetrics();
}

void TMusicListBox::SetListFont(const QFont& font) {
  setFont(font);
  ApplyMetrics();
}

int TMusicListBox::LineHeight() const { return std::max(1, ListItemHeight(this)); }

void TMusicListBox::SetColumns(int columns) {
  columns_ = std::clamp(columns, -1, 8);
  ApplyColumns();
}

void TMusicListBox::ApplyColumns() {
  const int wanted = columns_ < 0 ? AutoColumnCount() : std::max(1, columns_);
  const bool flowing = columns_ != 0;
  const bool changed = wanted != columnCount_ || isWrapping() != flowing;
  columnCount_ = wanted;
  if (!changed)
    return;
  // Several columns: the lines run down a column and then on in the next, as in a
  // multi-column list box; one column scrolls vertically.
  setWrapping(flowing);
  setHorizontalScrollBarPolicy(flowing ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  scheduleDelayedItemsLayout();
}

int TMusicListBox::AutoColumnCount() const {
  return AutoColumns(model_->rowCount(), viewport()->height(), LineHeight());
}

void TMusicListBox::SelectEntry(int row) {
  if (row < 0 || row >= model_->rowCount()) {
    clearSelection();
    return;
  }
  const QModelIndex index = model_->index(row);
  setCurrentIndex(index);
  scrollTo(index);
}

int TMusicListBox::SelectedEntry() const {
  const QModelIndexList selected = selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void TMusicListBox::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  // The column width is a share of the width, so a new width lays the lines out anew; later,
  // not now: the layout shows or hides a scroll bar, which resizes the view again.
  ApplyColumns();
  scheduleDelayedItemsLayout();
}

void TMusicListBox::paintEvent(QPaintEvent* event) {
  // Automatic columns follow the entry count and the height at every paint.
  if (columns_ < 0 && AutoColumnCount() != columnCount_) {
    ApplyColumns();
    return;
  }
  QListView::paintEvent(event);
}

QString TMusicListBox::HintOf(int row) {
  const FList* entry = GetEntry(row);
  if (!entry)
    return {};
  QString hint = QString::number(row + 1) + QStringLiteral(". ") + entry->S1 + u'\n' + entry->S2;
  bool known = false;
  const qint64 seconds = entry->S3.toLongLong(&known);
  if (known && !entry->S3.isEmpty() && seconds >= 0)
    hint += QStringLiteral("\nДлительность: ") + ClockText(seconds * 1000);
  return hint;
}

bool TMusicListBox::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const bool held = QGuiApplication::queryKeyboardModifiers() &
                      (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
    const QModelIndex index = indexAt(help->pos());
    const QString hint = showHints_ && !held && index.isValid() ? HintOf(index.row()) : QString();
    if (hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), hint, viewport(), visualRect(index));
    return true;
  }
  return QListView::viewportEvent(event);
}

namespace {

// Marks a drag that started in the list, with the row it carries.
const QString kEntryDragFormat = QStringLiteral("application/x-plitkon-entry");

}  // namespace

QString TMusicListBox::DragPathOf(int row) {
  const FList* entry = GetEntry(row);
  if (!entry || !PathExists(entry->S2))
    return {};
  return MatchesMasks(entry->S2, ListMasks + SoundMasks) ? entry->S2 : QString();
}

void TMusicListBox::startDrag(Qt::DropActions) {
  const int row = SelectedEntry();
  const QString path = DragPathOf(row);
  if (path.isEmpty())
    return;
  auto* data = new QMimeData;
  data->setUrls({QUrl::fromLocalFile(path)});
  data->setData(kEntryDragFormat, QByteArray::number(row));
  auto* drag = new QDrag(this);
  drag->setMimeData(data);
  // The URL names the user's own file: a file manager that honoured a move would take it out
  // of its folder and leave the entry pointing at nothing. Outside the list it is only copied
  // or linked; inside, the drop reorders the entries whatever action it carries.
  RunDrag(drag, Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

Qt::DropAction TMusicListBox::RunDrag(QDrag* drag, Qt::DropActions allowed, Qt::DropAction proposed) {
  return drag->exec(allowed, proposed);
}

void TMusicListBox::keyPressEvent(QKeyEvent* event) {
  const int before = currentIndex().row();
  QListView::keyPressEvent(event);
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
      if (const int after = currentIndex().row(); after >= 0 && after != before)
        emit CursorMovedByKey(after);
      break;
    default:
      break;
  }
}

void TMusicListBox::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(kEntryDragFormat) || !DroppedFileName(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TMusicListBox::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasFormat(kEntryDragFormat) || !DroppedFileName(event->mimeData()).isEmpty())
    event->acceptProposedAction();
  else
    event->ignore();
}

void TMusicListBox::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  if (data->hasFormat(kEntryDragFormat) && event->source() == this) {
    event->acceptProposedAction();
    emit EntryDropped(data->data(kEntryDragFormat).toInt(), indexAt(event->position().toPoint()).row());
    return;
  }
  const QString path = DroppedFileName(data);
  if (path.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  emit PathDropped(path);
}

void TMusicListBox::ApplyPalette() {
  QPalette p = palette();
  p.setColor(QPalette::Base, listColor_);
  p.setColor(QPalette::Text, fontColor_);
  setPalette(p);
}

void TMusicListBox::ApplyMetrics() {
  metrics_ = QFontMetrics(font());
  offsetTop_ = SetListItemHeight(this, interval_);
  ApplyColumns();
}
