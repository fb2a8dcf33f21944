/*
 * Creates a report-mode list view from a model's columns and then keeps it in line with that
 * model. A copy of the rows as the control shows them (shown_) lets Sync compare the model's rows
 * against it position by position, and delete, insert or rewrite only what differs before it sets
 * the focus and the enabled state. Going the other way, OnNotify colours rows from shown_ during
 * custom draw and copies the user's selection, ticks and focus into the model. Bind must come
 * before Sync and OnNotify. While Sync runs, syncing_ keeps the control's own change notifications
 * from being written back.
 */
#include "ui/list_view_binding.h"

#include <string>

#include "ui/gdi.h"
#include "winapi/wide_text.h"

namespace karvo::ui {

// Column widths are given at 96 dpi and scaled: a width of 100 at 120 dpi becomes MulDiv(100, 120,
// 96) = 125 pixels.
HWND ListViewBinding::CreateListView(HWND parent, int id, const RECT& bounds,
                                     const ResultListModel& model, HFONT font,
                                     HIMAGELIST images) {
  HWND list = CreateWindowExW(
      WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS |
          LVS_SHAREIMAGELISTS,
      bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  // When creation fails the caller gets null, and no columns or styles are set.
  if (!list) return nullptr;
  if (font) SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_LABELTIP |
                   (model.check_boxes() ? LVS_EX_CHECKBOXES : 0));
  if (images) SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(images));
  WindowDc dc(list);
  // Without a device context the widths stay as given (96 dpi).
  const int dpi = dc.Get() ? GetDeviceCaps(dc.Get(), LOGPIXELSX) : 96;
  for (size_t c = 0; c < model.column_count(); ++c) {
    std::wstring caption = win::Wide(model.columns()[c].caption);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = MulDiv(model.columns()[c].width, dpi, 96);
    column.pszText = caption.data();
    column.iSubItem = static_cast<int>(c);
    SendMessageW(list, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
  return list;
}

// Resetting every member first empties shown_ and puts shown_revision_ back to its all-ones start,
// so the next Sync writes every row. shown_enabled_ takes the control's real state, so Sync calls
// EnableWindow only when that state differs from the model.
void ListViewBinding::Bind(HWND list, ResultListModel& model, bool icons) {
  *this = ListViewBinding();
  list_ = list;
  model_ = &model;
  icons_ = icons;
  shown_enabled_ = list && IsWindowEnabled(list);
}

void ListViewBinding::Sync() {
  // syncing_ also makes a Sync reached from inside a running Sync return at once.
  if (!list_ || !model_ || syncing_) return;
  const ResultListModel& m = *model_;
  if (shown_enabled_ != m.enabled()) {
    EnableWindow(list_, m.enabled() ? TRUE : FALSE);
    shown_enabled_ = m.enabled();
  }
  // The enabled state is checked before this early return.
  if (m.revision() == shown_revision_) return;
  syncing_ = true;
  const std::vector<ListRow>& rows = m.rows();
  // Many rows at once are written without redrawing in between.
  const size_t added = rows.size() > shown_.size() ? rows.size() - shown_.size() : 0;
  // Example: 10 rows shown and 30 in the model gives added = 20 > 16, a batch. 40 shown and 20 in
  // the model gives 40 > 36, also a batch.
  const bool batch = added > 16 || shown_.size() > rows.size() + 16;
  if (batch) SendMessageW(list_, WM_SETREDRAW, FALSE, 0);

  if (rows.empty() && !shown_.empty()) {
    // An emptied list (a new scan) goes at once: item by item, each
    // deletion tells the parent and moves the rest.
    SendMessageW(list_, LVM_DELETEALLITEMS, 0, 0);
    shown_.clear();
  }
  // Surplus items go from the end, so the indices of the items that stay do not move.
  while (shown_.size() > rows.size()) {
    SendMessageW(list_, LVM_DELETEITEM, shown_.size() - 1, 0);
    shown_.pop_back();
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const ListRow& row = rows[i];
    const bool is_new = i >= shown_.size();
    const ListRow* old = is_new ? nullptr : &shown_[i];
    // Rows are matched by position; an equal row costs no message.
    if (old && *old == row) continue;
    std::wstring text = win::Wide(row.cells.empty() ? std::string() : row.cells[0]);
    LVITEMW item{};
    item.iItem = static_cast<int>(i);
    item.mask = LVIF_TEXT | LVIF_STATE | (icons_ ? LVIF_IMAGE : 0);
    item.pszText = text.data();
    // Row icons count from 1 and the image list from 0: icon 3 shows image 2.
    item.iImage = row.icon - 1;
    item.stateMask = LVIS_SELECTED;
    item.state = row.selected ? LVIS_SELECTED : 0;
    if (m.check_boxes()) {
      item.stateMask |= LVIS_STATEIMAGEMASK;
      item.state |= INDEXTOSTATEIMAGEMASK(row.checked ? 2 : 1);
    }
    // For a new row iItem equals the number already shown, so the insert appends.
    SendMessageW(list_, is_new ? LVM_INSERTITEMW : LVM_SETITEMW, 0,
                 reinterpret_cast<LPARAM>(&item));
    // A new item of a list with check boxes starts unticked whatever it
    // was inserted with: its box is set afterwards.
    if (is_new && m.check_boxes()) {
      LVITEMW box{};
      box.stateMask = LVIS_STATEIMAGEMASK;
      box.state = INDEXTOSTATEIMAGEMASK(row.checked ? 2 : 1);
      SendMessageW(list_, LVM_SETITEMSTATE, i, reinterpret_cast<LPARAM>(&box));
    }
    // Cell 0 was sent as the item text above. Sub-items are sent only when they changed, or when
    // the row is new and the cell has text.
    for (size_t c = 1; c < row.cells.size(); ++c) {
      if (old && c < old->cells.size() && old->cells[c] == row.cells[c]) continue;
      if (is_new && row.cells[c].empty()) continue;
      std::wstring cell = win::Wide(row.cells[c]);
      LVITEMW sub{};
      sub.iSubItem = static_cast<int>(c);
      sub.pszText = cell.data();
      SendMessageW(list_, LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&sub));
    }
    // This is worked out before shown_[i] is overwritten, because old points into shown_. A colour
    // change alone sends no item message, so the row is redrawn explicitly.
    const bool recolour = old && old->color != row.color;
    if (is_new) {
      shown_.push_back(row);
    } else {
      shown_[i] = row;
    }
    if (recolour) SendMessageW(list_, LVM_REDRAWITEMS, i, i);
  }
  // current_row is numbered from 1. When it is 0 the control's focus is left alone, but the 0 is
  // still recorded.
  if (shown_current_ != m.current_row()) {
    if (m.current_row() > 0) {
      LVITEMW state{};
      state.stateMask = LVIS_FOCUSED;
      state.state = LVIS_FOCUSED;
      SendMessageW(list_, LVM_SETITEMSTATE, m.current_row() - 1, reinterpret_cast<LPARAM>(&state));
      SendMessageW(list_, LVM_ENSUREVISIBLE, m.current_row() - 1, FALSE);
    }
    shown_current_ = m.current_row();
  }
  // Redraw is turned back on and the whole control repainted, so a batch appears at once.
  if (batch) {
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
  }
  shown_revision_ = m.revision();
  syncing_ = false;
}

bool ListViewBinding::OnNotify(const NMHDR* header, LRESULT& result) {
  // Notifications from other controls, or before Bind, are left to the caller.
  if (!list_ || !model_ || header->hwndFrom != list_) return false;
  switch (header->code) {
    case NM_CUSTOMDRAW:
      // The cast drops const because custom draw hands back its colour through this same
      // structure.
      result = OnCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(header)));
      return true;
    case LVN_ITEMCHANGED:
      OnItemChanged(reinterpret_cast<const NMLISTVIEW*>(header));
      result = 0;
      return true;
    default:
      return false;
  }
}

LRESULT ListViewBinding::OnCustomDraw(NMLVCUSTOMDRAW* draw) const {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const size_t i = static_cast<size_t>(draw->nmcd.dwItemSpec);
      // Colours come from shown_, so they match the rows as displayed. Items beyond shown_, or
      // rows with the default colour, draw normally.
      if (i < shown_.size() && shown_[i].color != kRowTextDefault) {
        draw->clrText = shown_[i].color;
        // CDRF_NEWFONT makes the control use the changed clrText.
        return CDRF_NEWFONT;
      }
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

void ListViewBinding::OnItemChanged(const NMLISTVIEW* change) {
  // Changes made by Sync itself, and changes other than state, are ignored.
  if (syncing_ || !(change->uChanged & LVIF_STATE)) return;
  ResultListModel& m = *model_;
  // A change the user makes is what the control shows already: when the
  // control was in line with the model before, it still is afterwards.
  const bool was_in_line = shown_revision_ == m.revision();
  // An iItem of -1 stands for every item, so every shown row is read back.
  const size_t first = change->iItem < 0 ? 0 : static_cast<size_t>(change->iItem);
  const size_t last = change->iItem < 0 ? shown_.size() : first + 1;
  for (size_t i = first; i < last && i < shown_.size() && i < m.size(); ++i) {
    const UINT state = static_cast<UINT>(SendMessageW(
        list_, LVM_GETITEMSTATE, i, LVIS_SELECTED | LVIS_FOCUSED | LVIS_STATEIMAGEMASK));
    const bool selected = (state & LVIS_SELECTED) != 0;
    // Model rows count from 1. shown_ is updated too, so the next Sync does not send the change
    // back.
    m.SetSelected(i + 1, selected);
    shown_[i].selected = selected;
    if (m.check_boxes()) {
      // State image 2 is the ticked box, 1 the empty one.
      const bool checked = (state & LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
      m.SetChecked(i + 1, checked);
      shown_[i].checked = checked;
    }
    // The focused item becomes the model's current row. shown_current_ follows, so Sync neither
    // refocuses nor scrolls to it.
    if ((state & LVIS_FOCUSED) && m.current_row() != i + 1) {
      m.SetCurrentRow(i + 1);
      shown_current_ = i + 1;
    }
  }
  // If the model had changes not yet shown, the revision stays stale and the next Sync still sends
  // them.
  if (was_in_line) shown_revision_ = m.revision();
}

}  // namespace karvo::ui
