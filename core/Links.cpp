/*
 * Writes the warning line; the once-only guard sits in Unconnected's call operator.
 */
#include "core/Links.h"

#include "engine/Log.h"

namespace links {

void ReportUnconnected(const std::string& name, const std::string& asked) {
    engine::Log::Warning("[links] " + name + " not connected: " + asked);
}

}  // namespace links
