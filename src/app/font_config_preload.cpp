#include "font_config_preload.h"

#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <system_error>

namespace dorvane {

FontConfigPreload::FontConfigPreload() {
    mallopt(M_ARENA_MAX, 1);
    try {
        m_loader = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // Out of threads: the font database loads the configuration itself.
    }
}

FontConfigPreload::~FontConfigPreload() { wait(); }

void FontConfigPreload::wait() {
    if (m_loader.joinable())
        m_loader.join();
}

} // namespace dorvane
