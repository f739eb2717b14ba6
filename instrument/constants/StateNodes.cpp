#include "StateNodes.h"
