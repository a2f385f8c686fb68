#pragma once
// Command numbers used by the text view, the option-file list, the option
// dialog and the folder commands.  The frame routes them.
namespace orvix::uicmd {

constexpr int kEditMode = 32772;       // ファイルを編集する
constexpr int kRenameFile = 32773;     // 名前の変更
constexpr int kDeleteFiles = 32774;    // 削除
constexpr int kPageDisplay = 32779;    // 分割表示
constexpr int kWindowUpdate = 32787;   // ウィンドウの更新 F8
constexpr int kListStyle = 32794;      // 一覧
constexpr int kFindFolder = 32796;     // フォルダを検索 F4
constexpr int kListStyleApply = 32798; // "ListStyle" to the preview view
constexpr int kDetailsStyle = 32799;   // 詳細
constexpr int kAddFavorite = 32807;
constexpr int kOrganizeFavorites = 32808;
constexpr int kUpdateDrive = 32809;
constexpr int kFavoriteFirst = 32811;
constexpr int kEditorNew = 32845;      // エディタで新規作成 Ctrl+N
constexpr int kEditorOpen = 32846;     // エディタで開く Ctrl+O
constexpr int kTreeColor = 32856;
constexpr int kListColor = 32857;
constexpr int kViewOptions = 32858;    // オプション

// Edit commands of the class library's numbering.
constexpr int kEditClear = 57632;
constexpr int kEditCopy = 57634;       // also ファイル名をコピー in the list
constexpr int kEditCut = 57635;
constexpr int kEditPaste = 57637;
constexpr int kEditSelectAll = 57642;
constexpr int kEditUndo = 57643;
constexpr int kFileSave = 57603;
constexpr int kFileSaveAs = 57604;

}  // namespace orvix::uicmd
