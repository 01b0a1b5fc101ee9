#include "shell/processes/CpuAccounting.h"

int16_t gCpuAccountingCategory = kCpuCategoryNone;

int16_t GetCpuAccountingCategory() {
    return gCpuAccountingCategory;
}

void SetCpuAccountingCategory(int16_t category) {
    gCpuAccountingCategory = category;
}

void LeaveCpuAccountingCategory() {
    gCpuAccountingCategory = kCpuCategoryNone;
}
