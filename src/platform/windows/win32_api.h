#pragma once

// The Windows headers as this layer includes them: without the min/max macros, which break
// std::min and Qt's headers, and without the rarely used parts.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
