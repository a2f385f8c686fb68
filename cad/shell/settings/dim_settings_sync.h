#pragma once
// The dimension settings between the profile's working copies
// (AppSettings::dimensions, the snapshot) and the settings the dimension
// commands read (DrawAppSettings::program.dim).
//
// The settings pages edit the profile copies and write their group; the
// values then go to the commands.  The values the option bars change while
// commands run (text format, arrow-line kinds, the distances of the value
// position and parallel dimension commands) live with the commands and go
// to the profile copies before any write.

namespace tv {

class DrawAppSettings;

// Everything: the working values, the user copy from the snapshot, the
// scale choice; the user arrow shape rebuilt.
void DimSettingsFromProfile(DrawAppSettings& app);
// The values the settings pages edit (everything but the option-bar
// values), the user copy and the arrow shape.
void DimSheetSettingsFromProfile(DrawAppSettings& app);
// "Scale" and "Write_Scale" alone.
void DimScaleSettingsFromProfile(DrawAppSettings& app);
// The option-bar values the commands changed since the profile copies
// gave them, back into the profile copies.
void DimRuntimeSettingsToProfile(DrawAppSettings& app);

}  // namespace tv
