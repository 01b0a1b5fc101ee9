// What the drawing benches share: one start of the memory manager, the look table and the box
// glyphs for the whole bench run.
#pragma once

void StartDrawingBenchOnce();
