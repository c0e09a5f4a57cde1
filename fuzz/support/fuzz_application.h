#pragma once

namespace vantle::fuzz {

// A Qt application for targets whose code wants one (stores, signals), on the
// offscreen platform, with its settings and data in a private temporary home.
void startApplication();

}  // namespace vantle::fuzz
