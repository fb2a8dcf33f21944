// The list-view binding on a real list view: the model's rows, cells,
// icons, colours, selection, current row and enabled state reach the
// control; what the user selects reaches the model; an unchanged model is
// not shown again.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/win32/ui_test_util.h"
#include "ui/list_view_binding.h"
#include "ui/window.h"

namespace karvo::test {
namespace {

// The list's control id; the custom-draw test builds a notification from list_ with this id, which
// the binding takes as its own, while one from the host window with id 1 is refused.
constexpr int kListId = 40;

// A plain top-level window that forwards its list's notifications to the
// binding, as a window of the program does.
class Host : public ui::Window {
 public:
  // Holds only a reference, so the fixture declares binding_ before host_: members are built in
  // declaration order and the binding must exist when the host is made.
  explicit Host(ui::ListViewBinding& binding) : binding_(binding) {}
  ~Host() = default;

  bool Make() {
    // A function-local static, so the window class is made once on the first Make and shared by
    // every test's host.
    static const ui::WindowClass cls = ui::ClassOf<Host>("KarvoListBindingHost");
    return Create(cls, {.caption = "lists",
                        .style = WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        .bounds = {40, 40, 560, 360}});
  }

  // WM_NOTIFY goes to the binding first; when it handles the notification, the result it filled in
  // is returned, otherwise 0; every other message takes the default handling.
  LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_NOTIFY: {
        LRESULT result = 0;
        if (binding_.OnNotify(reinterpret_cast<NMHDR*>(lp), result)) return result;
        return 0;
      }
      default:
        return Default(msg, wp, lp);
    }
  }

 private:
  ui::ListViewBinding& binding_;
};

int ItemCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

std::string ItemText(HWND list, int item, int sub_item) {
  // Zero-filled, so a failed request reads back as an empty text; longer texts are cut to 255
  // characters.
  char text[256] = "";
  LVITEMA lv{};
  lv.iSubItem = sub_item;
  lv.pszText = text;
  lv.cchTextMax = sizeof(text);
  SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
  return text;
}

void SetItemText(HWND list, int item, int sub_item, const char* text) {
  LVITEMA lv{};
  lv.iSubItem = sub_item;
  lv.pszText = const_cast<char*>(text);
  SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
}

// The mask asks for the selected and focused bits only; other state bits come back clear.
UINT ItemState(HWND list, int item) {
  return static_cast<UINT>(
      SendMessageA(list, LVM_GETITEMSTATE, static_cast<WPARAM>(item), LVIS_SELECTED | LVIS_FOCUSED));
}

class ListViewBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host_.Make());
    images_ = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
    // Three copies give image indices 0 to 2, enough for the model icon numbers up to 3 that the
    // first test uses.
    for (int i = 0; i < 3; ++i) ImageList_AddIcon(images_, LoadIcon(nullptr, IDI_APPLICATION));
    // The list is made from model_, whose four column captions it shows; the first test reads
    // column 3 back as "Information".
    list_ = ui::ListViewBinding::CreateListView(host_.hwnd(), kListId, RECT{8, 8, 500, 300},
                                                model_, nullptr, images_);
    ASSERT_NE(list_, nullptr);
    binding_.Bind(list_, model_, /*icons=*/true);
  }
  void TearDown() override {
    // The window, with its list, goes before the image list is freed.
    host_.Destroy();
    ImageList_Destroy(images_);
  }

  ResultListModel model_{"LVDetect",
                         {{"Threat Name", 120}, {"Image Path", 200}, {"Type", 80}, {"Information", 90}}};
  ui::ListViewBinding binding_;
  Host host_{binding_};
  HIMAGELIST images_ = nullptr;
  HWND list_ = nullptr;
};

TEST_F(ListViewBindingTest, ShowsTheModelsColumnsRowsIconsAndSelection) {
  char caption[64] = "";
  LVCOLUMNA column{};
  column.mask = LVCF_TEXT;
  column.pszText = caption;
  column.cchTextMax = sizeof(caption);
  SendMessageA(list_, LVM_GETCOLUMNA, 3, reinterpret_cast<LPARAM>(&column));
  EXPECT_STREQ(caption, "Information");

  // Model rows count from 1: these become rows 1 to 3, shown as items 0 to 2; row 2 has two cells,
  // so its other cells show empty.
  model_.AddRow({"W32.Alpha", "C:\\a.exe", "Executable File", ""}, /*icon=*/2);
  model_.AddRow({"W32.Beta", "C:\\b.exe"}, 0, "", /*selected=*/true);
  model_.AddRow({"W32.Gamma", "C:\\c.exe", "Process File", "Killed"}, 3);
  binding_.Sync();
  ASSERT_EQ(ItemCount(list_), 3);
  EXPECT_EQ(ItemText(list_, 0, 0), "W32.Alpha");
  EXPECT_EQ(ItemText(list_, 2, 3), "Killed");
  EXPECT_EQ(ItemText(list_, 1, 2), "");
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iItem = 2;
  SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(item.iImage, 2);  // image numbers count from 1
  EXPECT_EQ(ItemState(list_, 1) & LVIS_SELECTED, static_cast<UINT>(LVIS_SELECTED));
  EXPECT_EQ(ItemState(list_, 0) & LVIS_SELECTED, 0u);
  // The last row added is the current one: focused.
  EXPECT_EQ(ItemState(list_, 2) & LVIS_FOCUSED, static_cast<UINT>(LVIS_FOCUSED));

  // Later changes: a cell, a selection, a removal, the enabled state.
  model_.SetCell(1, 3, "Deleted");
  // Traced: after removing row 2, model rows 1 and 3 remain as items 0 and 1, so row 3 (W32.Gamma)
  // is item 1 and the only one selected.
  model_.SelectOnly(3);
  model_.RemoveRow(2);
  model_.SetEnabled(false);
  binding_.Sync();
  ASSERT_EQ(ItemCount(list_), 2);
  EXPECT_EQ(ItemText(list_, 0, 3), "Deleted");
  EXPECT_EQ(ItemText(list_, 1, 0), "W32.Gamma");
  EXPECT_EQ(ItemState(list_, 1) & LVIS_SELECTED, static_cast<UINT>(LVIS_SELECTED));
  EXPECT_EQ(SendMessageA(list_, LVM_GETSELECTEDCOUNT, 0, 0), 1);
  EXPECT_FALSE(IsWindowEnabled(list_));
  model_.SetEnabled(true);
  binding_.Sync();
  EXPECT_TRUE(IsWindowEnabled(list_));
}

// The binding skips a Sync when the model has not changed, so text written straight into the
// control survives; after SetCell(2, ...) only item 1 is written again.
TEST_F(ListViewBindingTest, AnUnchangedModelIsNotShownAgainAndAChangedRowAlone) {
  model_.AddRow({"one"});
  model_.AddRow({"two"});
  binding_.Sync();
  // Written into the control behind the binding's back.
  SetItemText(list_, 0, 0, "stale one");
  SetItemText(list_, 1, 0, "stale two");
  binding_.Sync();
  EXPECT_EQ(ItemText(list_, 0, 0), "stale one") << "the same revision was shown again";
  model_.SetCell(2, 0, "TWO");
  binding_.Sync();
  EXPECT_EQ(ItemText(list_, 1, 0), "TWO");
  EXPECT_EQ(ItemText(list_, 0, 0), "stale one") << "a row that did not change was rewritten";
}

TEST_F(ListViewBindingTest, ManyRowsAtOnceAndAClearedList) {
  // Forty rows added before a single Sync all reach the control; a cleared model then empties it,
  // and the list fills again afterwards.
  for (int i = 0; i < 40; ++i) model_.AddRow({"row " + std::to_string(i), "C:\\x.exe"});
  binding_.Sync();
  ASSERT_EQ(ItemCount(list_), 40);
  EXPECT_EQ(ItemText(list_, 39, 0), "row 39");
  EXPECT_EQ(ItemText(list_, 17, 1), "C:\\x.exe");
  model_.Clear();
  binding_.Sync();
  EXPECT_EQ(ItemCount(list_), 0);
  model_.AddRow({"again"});
  binding_.Sync();
  ASSERT_EQ(ItemCount(list_), 1);
  EXPECT_EQ(ItemText(list_, 0, 0), "again");
}

TEST_F(ListViewBindingTest, WhatTheUserSelectsReachesTheModel) {
  for (const char* name : {"A", "B", "C"}) model_.AddRow({name});
  binding_.Sync();
  // No Sync follows these state changes: the model learns of them through the change notifications
  // the list sends its parent, which Host passes to the binding.
  for (int i : {0, 2}) {
    LVITEMA state{};
    state.stateMask = LVIS_SELECTED;
    state.state = LVIS_SELECTED;
    SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&state));
  }
  EXPECT_TRUE(model_.Row(1)->selected);
  EXPECT_FALSE(model_.Row(2)->selected);
  EXPECT_TRUE(model_.Row(3)->selected);
  LVITEMA focus{};
  focus.stateMask = LVIS_FOCUSED;
  focus.state = LVIS_FOCUSED;
  SendMessageA(list_, LVM_SETITEMSTATE, 1, reinterpret_cast<LPARAM>(&focus));
  // Focusing item 1 makes model row 2 the current row.
  EXPECT_EQ(model_.current_row(), 2u);
  // Showing the model again keeps the user's choice on screen.
  model_.AddRow({"D"});
  binding_.Sync();
  EXPECT_EQ(SendMessageA(list_, LVM_GETSELECTEDCOUNT, 0, 0), 2);
  // Deselecting all at once (item -1).
  LVITEMA none{};
  none.stateMask = LVIS_SELECTED;
  // Item -1 applies the state to every item; state stays zero, so all selections are cleared.
  SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  EXPECT_FALSE(model_.Row(1)->selected);
  EXPECT_FALSE(model_.Row(3)->selected);
}

TEST_F(ListViewBindingTest, RowsAreDrawnInTheirColours) {
  model_.AddRow({"plain"});
  // The fifth argument is the row's text colour; row 1 keeps the default.
  model_.AddRow({"handled"}, 0, "", false, kRowTextBlue);
  binding_.Sync();
  auto colour_of = [&](int item) {
    NMLVCUSTOMDRAW draw{};
    draw.nmcd.hdr.hwndFrom = list_;
    draw.nmcd.hdr.idFrom = kListId;
    draw.nmcd.hdr.code = NM_CUSTOMDRAW;
    draw.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
    draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    // A marker colour: if the binding leaves clrText alone, this value comes back unchanged.
    draw.clrText = RGB(1, 2, 3);
    LRESULT result = 0;
    EXPECT_TRUE(binding_.OnNotify(&draw.nmcd.hdr, result));
    return draw.clrText;
  };
  EXPECT_EQ(colour_of(1), static_cast<COLORREF>(kRowTextBlue));
  EXPECT_EQ(colour_of(0), RGB(1, 2, 3)) << "a default row keeps the list's colour";

  // Another window's notification is not the binding's.
  NMHDR other{host_.hwnd(), 1, NM_CUSTOMDRAW};
  LRESULT result = 0;
  EXPECT_FALSE(binding_.OnNotify(&other, result));
}

}  // namespace
}  // namespace karvo::test
