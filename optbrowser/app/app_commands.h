#pragma once
// Command numbers of Orvix7: menus, tool bar, keys and the commands the
// panes send each other.
namespace orvix {

enum Cmd : int {
  kCmdEditMode = 32772,  // ファイルを編集する
  kCmdRename = 32773,
  kCmdDelete = 32774,
  kCmdPageDisplay = 32779,  // 分割表示
  kCmdPrevPage = 32780,  // F5
  kCmdNextPage = 32781,  // F6
  kCmdPageBox = 32782,
  kCmdWindowUpdate = 32787,  // F8
  kCmdListStyle = 32794,  // 一覧
  kCmdFindFolder = 32796,  // F4
  kCmdExpandFolder = 32797,  // the folder pane follows the current folder
  kCmdListStyleApply = 32798,  // the grid view shows the grid or the list
  kCmdDetailsStyle = 32799,  // 詳細
  kCmdKindBox = 32800,
  kCmdMakeFolder = 32803,
  kCmdNetConnect = 32804,  // no counterpart here: hidden
  kCmdNetDisconnect = 32805,  // no counterpart here: hidden
  kCmdExplorer = 32806,
  kCmdAddFavorite = 32807,
  kCmdOrganizeFavorites = 32808,
  kCmdUpdateDrive = 32809,
  kCmdFavoritesButton = 32810,
  kCmdFavoriteFirst = 32811,  // 32811-32826
  kCmdFavoriteLast = 32826,
  kCmdHistoryButton = 32827,
  kCmdHistoryFirst = 32828,  // 32828-32843
  kCmdHistoryLast = 32843,
  kCmdMyDocuments = 32844,
  kCmdEditorNew = 32845,  // Ctrl+N
  kCmdEditorOpen = 32846,  // Ctrl+O
  kCmdDesktop = 32848,
  kCmdFolderExplorer = 32849,
  kCmdFolderProperties = 32855,  // no counterpart here: hidden
  kCmdListColor = 32857,
  kCmdViewOptions = 32858,
  kCmdUserFolder = 32859,
  kCmdSendToFirst = 33000,  // no counterpart here: hidden
  kCmdSave = 57603,
  kCmdSaveAs = 57604,
  kCmdPrint = 57607,
  kCmdCopyNames = 57634,
  kCmdSelectAll = 57642,
  kCmdAbout = 57664,
  kCmdExit = 57665,
  kCmdHelp = 57667,
};

}  // namespace orvix
