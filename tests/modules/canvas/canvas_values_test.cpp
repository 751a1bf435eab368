// The canvas module's values and drawing, from module code: each case module in this folder reports its
// checks through the unittest module and must give the .out beside it.
#include "tests/modules/module_test_support.h"

using qvtest::ModuleTest;

TEST_F(ModuleTest, CanvasValueCasesGiveTheirExpectedReports)
{
    ExpectCaseReports(std::string(QV_MODULE_TESTS_DIR) + "/canvas");
}
