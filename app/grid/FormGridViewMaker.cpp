#include "grid/FormGridViewMaker.h"

#include <kzmac/MacTypes.h>

#include <cstdint>

#include "forms/objects/FormGridViews.h"
#include "grid/GridVariables.h"
#include "grid/VFormGridView.h"
#include "grid/VGridColumn.h"
#include "grid/VGridData.h"
#include "grid/VGridHeader.h"
#include "toolbox/core/VString.h"
#include "toolbox/core/VUniString.h"
#include "ui/VFrame.h"
#include "ui/VariableScopes.h"

namespace {

// While the methods are interpreted a variable's reference is its plain length-byte name.
void RenameFromName(const VString& name,
                    void (*rename)(VFormGridView&, int32_t, const uint8_t*, int32_t),
                    VFormGridView& view, int32_t index) {
    uint8_t reference[kGridVariableReferenceSize] = {};
    name.ToPString(reference, kGridVariableReferenceSize - 1, kCharSetMac);
    rename(view, index, reference, kGridVariableReferenceSize);
}

class GridViewMaker final : public IFormGridViews {
public:
    VFrame* MakeView(VFormGrid& grid) override { return new VFormGridView(nullptr, &grid); }

    void DeleteView(VFormGrid&, VFrame* view) override { delete view; }

    // The reference is the record's own name without its prefix, taken before any conversion.
    void BindSelectionVariable(VFrame* view, ConstStr255Param name, int32_t scope) override {
        auto* grid = dynamic_cast<VFormGridView*>(view);
        if (!grid) return;
        grid->BindSelectionVariable(name, scope);
        uint8_t reference[kGridVariableReferenceSize] = {};
        ParseVariableScope(reference, sizeof reference, name, scope);
        grid->RenameSelectionVariable(reference, sizeof reference);
    }

    void SettleVariableNames(VFrame* view) override {
        auto* grid = dynamic_cast<VFormGridView*>(view);
        if (!grid) return;
        for (int32_t c = 1; c <= grid->GetColumnCount(); ++c) {
            VGridColumn* column = grid->GetColumn(c);
            if (!column) continue;
            VGridData* source = column->GetDataSource();
            if (source && source->IsVariableSource())
                RenameFromName(
                    static_cast<VGridVarData*>(source)->GetVariableName(),
                    [](VFormGridView& v, int32_t i, const uint8_t* b, int32_t n) {
                        v.RenameColumnVariable(i, b, n);
                    },
                    *grid, c);
            if (VGridHeader* header = column->GetHeader()) {
                RenameFromName(
                    header->variableName,
                    [](VFormGridView& v, int32_t i, const uint8_t* b, int32_t n) {
                        v.RenameHeaderVariable(i, b, n);
                    },
                    *grid, c);
                if (header->pictureKind == kHeaderPictureVariable)
                    RenameFromName(
                        header->pictureName,
                        [](VFormGridView& v, int32_t i, const uint8_t* b, int32_t n) {
                            v.RenameHeaderPictureVariable(i, b, n);
                        },
                        *grid, c);
            }
        }
        for (int32_t k = kRowArrayStyle; k <= kRowArrayBackColor; ++k)
            if (const VGridVarData* array = grid->GetRowArrayReference(k))
                RenameFromName(
                    array->GetVariableName(),
                    [](VFormGridView& v, int32_t i, const uint8_t* b, int32_t n) {
                        v.RenameRowArrayVariable(i, b, n);
                    },
                    *grid, k);
    }
};

GridViewMaker gMaker;

} // namespace

IFormGridViews& FormGridViewMaker() {
    return gMaker;
}
