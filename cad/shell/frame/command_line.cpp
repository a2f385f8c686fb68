/*
 * Turns the program's arguments into the fields of CCommandLineInfoX. Parse strips the dashes and
 * passes each argument to ParseParam, which routes switches and plain arguments to separate
 * helpers. These share m_nShellCommand and printToArgs_, so the meaning of a plain argument
 * depends on the switches before it. ParseLast settles new or open once the last argument is in.
 */
#include "cad/shell/frame/command_line.h"

#include <algorithm>
#include <cctype>

namespace tv {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  // The size test must come first, as std::equal reads b for the full length of a.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

void CCommandLineInfoX::ParseParamFlag(std::string_view flag) {
  if (EqualNoCase(flag, "pt")) {
    m_nShellCommand = FilePrintTo;
    printToArgs_ = 4;  // file, printer, driver, port
  } else if (EqualNoCase(flag, "p")) {
    m_nShellCommand = FilePrint;
  } else if (EqualNoCase(flag, "Register") || EqualNoCase(flag, "Regserver")) {
    m_nShellCommand = AppRegister;
  } else if (EqualNoCase(flag, "Unregister") || EqualNoCase(flag, "Unregserver")) {
    m_nShellCommand = AppUnregister;
  } else if (EqualNoCase(flag, "dde")) {
    m_nShellCommand = FileDDE;
  } else if (EqualNoCase(flag, "Embedding")) {
    m_bShowSplash = false;
    m_bRunEmbedded = true;
  } else if (EqualNoCase(flag, "Automation")) {
    m_bShowSplash = false;
    m_bRunAutomated = true;
  }
}

void CCommandLineInfoX::ParseParamNotFlag(std::string_view param) {
  if (m_nShellCommand == FilePrintTo && printToArgs_ > 0) {
    // The count before the decrement picks the field, so 4 takes the file and replaces a name
    // given before "pt".
    switch (printToArgs_--) {
      case 4:
        m_strFileName = std::string(param);
        return;
      case 3:
        m_strPrinterName = std::string(param);
        return;
      case 2:
        m_strDriverName = std::string(param);
        return;
      default:
        m_strPortName = std::string(param);
        return;
    }
  }
  if (m_strFileName.empty()) m_strFileName = std::string(param);
}

void CCommandLineInfoX::ParseLast(bool isLast) {
  // Only a command still at FileNew turns into FileOpen, so "plan.dwg -p" stays FilePrint.
  if (isLast && m_nShellCommand == FileNew && !m_strFileName.empty()) m_nShellCommand = FileOpen;
}

void CCommandLineInfoX::ParseParam(std::string_view param, bool isFlag, bool isLast) {
  if (isFlag) ParseParamFlag(param);
  else ParseParamNotFlag(param);
  ParseLast(isLast);
  if (!isFlag) return;
  if (param == "dxf") {
    dxf = 1;
  } else if (param == "dwg") {
    dxf = 1;
    dwg = 1;
  } else if (param == "startup-time") {
    startupTime = true;
  } else if (param == "quit-after-start") {
    quitAfterStart = true;
  }
}

void CCommandLineInfoX::Parse(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view a = args[i];
    bool isLast = i + 1 == args.size();
    // A lone '-' is too short for a switch and counts as a plain argument.
    bool isFlag = a.size() > 1 && a[0] == '-';
    if (isFlag) {
      a.remove_prefix(1);
      if (a.size() > 1 && a[0] == '-') a.remove_prefix(1);
    }
    ParseParam(a, isFlag, isLast);
  }
}

}  // namespace tv
