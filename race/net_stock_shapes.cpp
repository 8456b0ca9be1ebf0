#include "race/net_client.h"

// The program holds no digests of the stock shapes yet, so going online stays refused.
int net_stock_shapes_check() { return 0; }
