#include "trx_support.h"
