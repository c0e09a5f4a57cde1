#pragma once

namespace vantle {

// Where a view is hosted: the main window or the status-item popover.
enum class ContentLayout { window, popover };

}  // namespace vantle
