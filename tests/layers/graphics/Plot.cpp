#include "reports/Table.h"
#include <vector>
