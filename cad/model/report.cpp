/*
 * Chooses the message for a caught exception by its dynamic type, and copies C strings so that
 * memory exhaustion becomes an empty optional instead of an exception.
 */
#include "cad/model/report.h"

#include <new>

#include "platform/error_report.h"
#include "platform/file_error.h"

void ReportAndDeleteException(const std::exception& e) {
  if (auto* ce = dynamic_cast<const cw::CException*>(&e)) {
    cw::ReportException(*ce);
    return;
  }
  cw::ReportError("メモリが不足しています。", {}, cw::ReportIcon::Exclamation);
}

std::optional<std::string> DupString(const char* text) {
  if (!text) return std::nullopt;
  try {
    return std::string(text);
  } catch (const std::bad_alloc& e) {
    ReportAndDeleteException(e);
    return std::nullopt;
  }
}
