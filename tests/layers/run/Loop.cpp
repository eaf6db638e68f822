#include "run/Loop.h"
#include "kernel/Clock.h"
