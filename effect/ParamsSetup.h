// Parameter set-up: declares the effect's 49 controls to the host.
#pragma once

#include "HostInterface.h"

PF_Err ParamsSetup(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output);
