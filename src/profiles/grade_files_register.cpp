#include "profiles/profile_parts.h"

void RegisterGradeFiles() {}
