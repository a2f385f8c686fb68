#pragma once
// Jw_cad files in the running program: the conversion's arrow helper, a
// ".jws" chosen in File > Open handed to Open part, and the ".jws" part
// reader of the part commands (the part import work: drag figures while the
// part follows the cursor, the commit at each click).

#include <functional>

namespace tv {

class CDrawView;
struct FormatSettings;

// baseWidth: the program's base width index ("Displays" "Wide_Base");
// formats: the application's format settings (the hooks go into them, the
// part readers read them).
void InstallJwwWiring(CDrawView* view, std::function<int()> baseWidth, FormatSettings& formats);

}  // namespace tv
