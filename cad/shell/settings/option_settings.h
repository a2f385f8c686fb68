#pragma once
// The command parameters of the option bar (OptionValues) as rows of the
// profile: section "Parameters", one key a value, written at exit with the
// general values and read by the full load.  A stored value that does not
// read whole, is not finite or lies outside the value's range loads as the
// value's default.
#include <span>

#include "cad/shell/settings/settings_table.h"

namespace tv {

struct OptionValues;

inline constexpr const char* kOptionSection = "Parameters";

// The rows; their base is an OptionValues (the program settings' options
// in the program): DrawAppSettings::AddSettingRows(OptionSettingRows(), &values).
std::span<const SettingRow> OptionSettingRows();

// The cloud mark's chord and height as loaded from "Displays" "Cloud": a
// number that is not in (0, 1000] keeps the value's own.
void TakeCloudPair(const double stored[2], OptionValues& v);

}  // namespace tv
