#include <new>

#include <rtl/alloc.h>

#include "framework/module_entry.h"
#include "plugin/app.h"

ModuleInstance g_pModuleInstance = {nullptr, false};

extern "C" SAL_DLLPUBLIC_EXPORT css::uno::XInterface* vrk_getModule()
{
    if (!g_pModuleInstance.bMade)
    {
        g_pModuleInstance.bMade = true;
        void* pMemory = rtl_allocateMemory(sizeof(CTarvenixApp));
        if (pMemory != nullptr)
        {
            try
            {
                g_pModuleInstance.pObject = ::new (pMemory) CTarvenixApp();
            }
            catch (...)
            {
                rtl_freeMemory(pMemory);
                throw;
            }
        }
    }
    // The primary part's XInterface, with the count left at 0: the host's
    // own references hold the object from here on.
    if (g_pModuleInstance.pObject == nullptr)
        return nullptr;
    return static_cast<cppu::OWeakObject*>(g_pModuleInstance.pObject);
}
