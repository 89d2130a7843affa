#pragma once

namespace platform {

// How a software renderer makes what it keeps (scaled copies of pictures, rendered texts): at
// once, in the draw that needs it (screenshots and headless runs, whose pictures must not
// depend on timing), or on a worker thread while frames go on without it (a window).
enum class Making { AtOnce, OnWorker };

}  // namespace platform
