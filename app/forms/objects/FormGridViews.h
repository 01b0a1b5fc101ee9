// How a list box's runtime object (VFormGrid) gets its view: the grid library, a layer above,
// makes and deletes the views and installs its implementation here through its entry of the
// process-wide table.
//
// Defaults (nothing installed): a list box gets no view and stays as inert as a form object
// without one; a view handed back is deleted as a plain frame, and nothing is bound.
//
// Lifetime: an installed implementation must outlive every call made while it is installed and
// every view it made (a list box hands its view back to the maker, installed or not);
// installing null puts the defaults back.
#pragma once

#include <kzmac/MacTypes.h>

#include <cstdint>

class VFormGrid;
class VFormObjectRef;
class VFrame;
// The grid's queued operations (grid/VGridItems.h), which only the grid makes, runs and deletes.
class VGridAsyncOperation;
template <typename T> class VChainListPtrOf;
using GridOperationList = VChainListPtrOf<VGridAsyncOperation*>;

class IFormGridViews {
public:
    virtual ~IFormGridViews() = default;

    // The view of the list box, made when the object is constructed; null for none. The object
    // owns what it is given and hands it back to DeleteView.
    virtual VFrame* MakeView(VFormGrid& grid);
    // Deletes a view that MakeView made, as the object goes.
    virtual void DeleteView(VFormGrid& grid, VFrame* view);
    // Binds the view's selection variable to the list box's variable (a length-byte name, null
    // or empty for none, and its scope code), with the reference that reading and writing use;
    // a view this maker did not make is left alone.
    virtual void BindSelectionVariable(VFrame* view, ConstStr255Param name, int32_t scope);
    // Gives the view's column data sources, headers, header pictures and row arrays the
    // references that reading and writing use, from the names they hold (the methods
    // interpreted).
    virtual void SettleVariableNames(VFrame* view);
    // Gives the list box one reference to each column's method (columns with a method id).
    virtual void MakeColumnScriptRefs(VFormGrid& grid, VFrame* view);
    // Queues a scroll of the view to the row (-1: the first selected row) for the next refresh,
    // when the reference names the list box or one of its columns before any header; the list
    // is made when missing and belongs to the list box.
    virtual void QueueScroll(VFormGrid& grid, GridOperationList*& operations, int32_t row,
                             bool toTop, const VFormObjectRef* reference);
    // Follows the arrays, then runs and deletes the queued operations and their list; true
    // when the list box must be redrawn.
    virtual bool RefreshView(VFrame* view, GridOperationList*& operations);
    // Deletes the queued operations and their list, clearing the variable.
    virtual void DeleteOperations(GridOperationList*& operations);
};

IFormGridViews& FormGridViews();
void SetFormGridViews(IFormGridViews* views);
// Whether a maker other than the default is installed.
bool IsFormGridViewsInstalled();
