#include "font_config_preload.h"

#include <cstddef>
#include <fontconfig/fontconfig.h>

namespace dorvane {

namespace {

void* runLoad(void* load) {
    (*static_cast<void (**)()>(load))();
    return nullptr;
}

} // namespace

FontConfigPreload::FontConfigPreload(void (*load)())
    : m_load(load) {
    // The thread gets a malloc arena of its own (no M_ARENA_MAX of 1): sharing the main one, the
    // two threads waited on its lock, and the window came up about 0.5 ms later (of 20, under
    // XWayland) for 0.3 % of memory saved.
    cpu_set_t allowed;
    pthread_attr_t attributes;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 &&
        pthread_attr_init(&attributes) == 0) {
        if (const auto others = threadProcessors(allowed, sched_getcpu());
            others && pthread_attr_setaffinity_np(&attributes, sizeof *others, &*others) == 0)
            m_running = pthread_create(&m_loader, &attributes, runLoad, &m_load) == 0;
        pthread_attr_destroy(&attributes);
    }
    // Anywhere rather than not at all (one processor, or a mask the system refused).
    if (!m_running)
        m_running = pthread_create(&m_loader, nullptr, runLoad, &m_load) == 0;
}

FontConfigPreload::~FontConfigPreload() { wait(); }

void FontConfigPreload::wait() {
    if (m_running) {
        pthread_join(m_loader, nullptr);
        m_running = false;
    }
}

void FontConfigPreload::loadFontConfig() { FcInit(); }

std::optional<cpu_set_t> threadProcessors(const cpu_set_t& allowed, int current) {
    if (current < 0 || current >= CPU_SETSIZE)
        return std::nullopt;
    const auto processor = static_cast<std::size_t>(current);
    if (!CPU_ISSET(processor, &allowed) || CPU_COUNT(&allowed) < 2)
        return std::nullopt;
    cpu_set_t others = allowed;
    CPU_CLR(processor, &others);
    return others;
}

} // namespace dorvane
