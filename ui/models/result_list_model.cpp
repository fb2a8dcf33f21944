/*
 * Holds a result list's rows and columns, with rows numbered from 1 and a current row of 0 meaning
 * none. Each setter calls Touch only when it actually changes something, so unchanged writes leave
 * the model as it was. Case-blind comparison and sorting go through Fold: non-ASCII text uses the
 * folding function installed by SetCaseFolding, and everything else is upper-cased as ASCII.
 */
#include "ui/models/result_list_model.h"

#include <algorithm>
#include <utility>

#include "core/path_text.h"

namespace karvo {
namespace {

// Null until SetCaseFolding is called; until then non-ASCII text is also upper-cased as ASCII
// only.
CaseFolding g_case_folding = nullptr;

// ASCII text (most paths and names) needs no system call.
std::string Fold(std::string_view text) {
  const bool ascii = std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  return g_case_folding && !ascii ? g_case_folding(text) : ToUpperAscii(text);
}

}  // namespace

void SetCaseFolding(CaseFolding fold) { g_case_folding = fold; }

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return Fold(a) == Fold(b);
}

ResultListModel::ResultListModel(std::string name, std::vector<ListColumn> columns)
    : name_(std::move(name)), columns_(std::move(columns)) {}

const ListRow* ResultListModel::Row(size_t row) const {
  return row >= 1 && row <= rows_.size() ? &rows_[row - 1] : nullptr;
}

ListRow* ResultListModel::MutableRow(size_t row) {
  return row >= 1 && row <= rows_.size() ? &rows_[row - 1] : nullptr;
}

size_t ResultListModel::AddRow(std::vector<std::string> cells, int icon, std::string tag,
                               bool selected, uint32_t color) {
  // Cells are padded or cut to the column count.
  cells.resize(columns_.size());
  rows_.push_back(ListRow{std::move(cells), std::move(tag), icon, color, selected});
  // The new row becomes current, and its number (the new row count) is returned.
  current_ = rows_.size();
  Touch();
  return current_;
}

void ResultListModel::RemoveRow(size_t row) {
  if (!MutableRow(row)) return;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row - 1));
  // Removing the current row leaves none current; a current row below it moves up one.
  if (current_ == row) {
    current_ = 0;
  } else if (current_ > row) {
    --current_;
  }
  Touch();
}

void ResultListModel::Clear() {
  rows_.clear();
  current_ = 0;
  Touch();
}

std::string ResultListModel::Cell(size_t row, size_t cell) const {
  const ListRow* r = Row(row);
  return r && cell < r->cells.size() ? r->cells[cell] : std::string();
}

void ResultListModel::SetCell(size_t row, size_t cell, std::string text) {
  ListRow* r = MutableRow(row);
  // An out-of-range row or cell, or the same text, changes nothing.
  if (!r || cell >= r->cells.size() || r->cells[cell] == text) return;
  r->cells[cell] = std::move(text);
  Touch();
}

void ResultListModel::SetKey(size_t row, uint64_t key) {
  if (ListRow* r = MutableRow(row); r && r->key != key) {
    r->key = key;
    Touch();
  }
}

size_t ResultListModel::RowOfKey(uint64_t key) const {
  // Key 0 is never looked up, so it cannot match a row.
  if (key == 0) return 0;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rows_[i].key == key) return i + 1;
  return 0;
}

void ResultListModel::SetTag(size_t row, std::string tag) {
  if (ListRow* r = MutableRow(row); r && r->tag != tag) {
    r->tag = std::move(tag);
    Touch();
  }
}

void ResultListModel::SetColor(size_t row, uint32_t color) {
  if (ListRow* r = MutableRow(row); r && r->color != color) {
    r->color = color;
    Touch();
  }
}

void ResultListModel::SetSelected(size_t row, bool selected) {
  if (ListRow* r = MutableRow(row); r && r->selected != selected) {
    r->selected = selected;
    Touch();
  }
}

void ResultListModel::SetChecked(size_t row, bool checked) {
  if (ListRow* r = MutableRow(row); r && r->checked != checked) {
    r->checked = checked;
    Touch();
  }
}

void ResultListModel::SelectOnly(size_t row) {
  // Only rows whose selection changes are touched; row 0 clears every selection.
  for (size_t i = 1; i <= rows_.size(); ++i) SetSelected(i, i == row);
}

void ResultListModel::SetCurrentRow(size_t row) {
  // An out-of-range row number becomes 0 (no current row).
  size_t now = Row(row) ? row : 0;
  if (now != current_) {
    current_ = now;
    Touch();
  }
}

bool ResultListModel::Contains(size_t cell, std::string_view text) const {
  const std::string wanted = Fold(text);
  return std::any_of(rows_.begin(), rows_.end(), [&](const ListRow& r) {
    return cell < r.cells.size() && Fold(r.cells[cell]) == wanted;
  });
}

void ResultListModel::SortByColumn(size_t cell) {
  // The first sort is ascending. Every later call flips the direction, whichever column it names.
  sorted_ascending_ = sorted_once_ ? !sorted_ascending_ : true;
  sorted_once_ = true;
  sort_key_ = cell;
  std::vector<size_t> order(rows_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  bool ascending = sorted_ascending_;
  // Upper-cased once per row; compared as bytes (UTF-8 in code point order).
  std::vector<std::string> keys(rows_.size());
  for (size_t i = 0; i < rows_.size(); ++i)
    if (cell < rows_[i].cells.size()) keys[i] = Fold(rows_[i].cells[cell]);
  // The sort is stable, so rows with equal keys keep their previous order.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int c = keys[a].compare(keys[b]);
    return ascending ? c < 0 : c > 0;
  });
  std::vector<ListRow> sorted;
  sorted.reserve(rows_.size());
  size_t current = 0;
  for (size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(std::move(rows_[order[i]]));
    // Example: the current row 3 sorted into first place makes the current row 1.
    if (order[i] + 1 == current_) current = i + 1;  // the current row moves with its row
  }
  rows_ = std::move(sorted);
  current_ = current;
  Touch();
}

void ResultListModel::SetEnabled(bool enabled) {
  if (enabled_ != enabled) {
    enabled_ = enabled;
    Touch();
  }
}

}  // namespace karvo
