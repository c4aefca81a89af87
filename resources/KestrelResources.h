// The program's bitmap resources ("KestrelLogo", "AudioBitmap" and one icon
// per effect kind, named by its display name), made at build time and
// compiled in. Installing them makes them visible to
// BTranslationUtils::GetBitmap; installing twice does nothing more.
#pragma once

#include <cstddef>

void install_kestrel_resources();
// How many resources the program carries.
size_t kestrel_resource_count();
