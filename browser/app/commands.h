/*
 * Gives each command of the browser one fixed number, so that the places that offer a command and
 * the code that carries it out can refer to it by the same name.
 */
#pragma once
// Command numbers of the browser's menus, tool bar and keys.
namespace lm::cmd {
// The list is not in numerical order, so search all of it before taking a number. No entry uses
// 32824 to 32838 after kFavoriteFirst or 32841 to 32855 after kHistoryFirst.
enum : int {
  kPrevPage = 32774, kNextPage = 32775,
  kDivide1 = 32780, kDivide4 = 32781, kDivide9 = 32782, kDivide16 = 32783, kDivide25 = 32784,
  kDivideFree = 32785, kListView = 32786, kDetailView = 32787,
  kFileSwitch = 32788, kFileType = 32789, kRefresh = 32792, kExpandFolder = 32794,
  kFindFolder = 32796, kHide = 32804, kFindFile = 32805, kConvert = 32806, kSummaryView = 32807,
  kOptions = 32810, kUpdateDrive = 32813, kAddFavorite = 32820, kFavorites = 32822,
  kFavoriteFirst = 32823, kHistory = 32839, kHistoryFirst = 32840, kClearHistory = 32857,
  kArchive = 32860, kHelpIndex = 32865, kSortMenu = 32872, kDateView = 32873,
  kTextExt = 32893, kTreeColor = 32895, kListColor = 32896, kDivideSettings = 32897,
  kFileTypes = 32898, kNewFolder = 32803, kOrganizeFavorites = 32821, kMyDocuments = 32858,
  kPluginSettings = 32856, kDesktop = 32859, kUserFolder = 32899, kExplorer = 32809, kCurFolderExplorer = 32816, kHelpContents = 57667, kAppExit = 57665, kAbout = 57664, kPrint = 57607, kPrintSetup = 57606, kMail = 57612,
  kExportCsv = 32819, kTextReplace = 32886,
  kOpenInTevara = 32808, kOpenInQuonz = 32890, kOpenInWistan = 32891, kStartApp = 32817,
  kAppSettings = 32818, kFolderProperties = 32892,
};
}  // namespace lm::cmd
