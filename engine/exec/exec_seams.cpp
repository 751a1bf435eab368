#include "engine/exec/exec_seams.h"

#include "engine/exec/exec_sort.h"
#include "engine/objects/used_stack_services.h"
#include "engine/script/global_properties.h"
#include "engine/stacks/sort_services.h"

static constexpr ZVSortServices kSortServices = {ZVStringsSortAddItem, ZVStringsSortItems,
                                                 ZVInterfaceExecSortContainer};

static constexpr ZVUsedStackServices kUsedStacks = {ZVEngineGetUsedStackCount, ZVEngineGetUsedStack};

void ZVExecInstallSeams()
{
    g_zv_sort_services.Install(kSortServices);
    g_zv_used_stack_services.Install(kUsedStacks);
}
