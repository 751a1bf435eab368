#include "engine/exec/exec_seams.h"

#include "engine/exec/exec_sort.h"
#include "engine/stacks/sort_services.h"

static constexpr ZVSortServices kSortServices = {ZVStringsSortAddItem, ZVStringsSortItems,
                                                 ZVInterfaceExecSortContainer};

void ZVExecInstallSeams()
{
    g_zv_sort_services.Install(kSortServices);
}
