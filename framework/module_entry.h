#pragma once
// The module file's one exported entry: the host's way to the module object.

#include <com/sun/star/uno/XInterface.hpp>
#include <sal/types.h>

// Returns the module object's XInterface, made on the first call; the
// reference count is not raised.
extern "C" SAL_DLLPUBLIC_EXPORT css::uno::XInterface* vrk_getModule();
