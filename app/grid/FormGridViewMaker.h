// The grid's maker of the list boxes' views (forms/objects/FormGridViews.h): a VFormGridView
// per list box, owned by the list box's form object. Installed by the grid's entry of the
// process-wide table (GridState.h), so that a program that links the grid gets list boxes with
// views.
#pragma once

class IFormGridViews;

// The one maker; static storage, it outlives every view.
IFormGridViews& FormGridViewMaker();
