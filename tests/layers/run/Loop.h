#include "kernel/Clock.h"
