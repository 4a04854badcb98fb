#include "ballistics/tests/fixtures.h"
