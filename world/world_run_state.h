#pragma once
// The track world's part of a fresh run: no track loaded (a track left by an
// earlier run is freed), the default lighting, editor mode off, no title
// image, the default texture method, the terrain's headless graphics-card
// functions (the GL ones belong to a window). The hooks and asset services
// installed by the layers above stay.
void world_reset_run_state();
