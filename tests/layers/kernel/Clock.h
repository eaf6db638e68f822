#pragma once
#include "run/Loop.h"
