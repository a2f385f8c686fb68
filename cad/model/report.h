#pragma once
// Reporting of exceptions caught in the model, and the heap-string copy that
// makes every string of the records.
//
// The model catches memory exhaustion where it happens, reports it through
// the installed error reporter (platform/error_report.h) and turns it into a
// failure result.

#include <exception>
#include <optional>
#include <string>

// Reports a caught exception with its standard message and the exclamation
// icon: the exceptions of the file layer with their own message, memory
// exhaustion and anything else with the out-of-memory message.
void ReportAndDeleteException(const std::exception& e);

// A copy of a NUL-terminated string; a null text gives no string.  Memory
// exhaustion is reported and gives no string.
std::optional<std::string> DupString(const char* text);
