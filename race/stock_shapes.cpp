#include "race/net_client.h"

// Arrives with online play and the generated stock-shape digests.
int net_stock_shapes_check() { return 0; }
