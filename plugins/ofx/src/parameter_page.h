// The full effect's page: every look parameter as a host parameter, the
// quick section (look menu, look actions, key controls, the Shape knobs),
// the modulators with their target pickers, the focus-mask controls, the
// audio file controls and the trigger times under "Moments". The names are
// stored in hosts' projects and never change.
#pragma once

namespace orvelune::ofx {

class EffectDescriptor;

void describeParameters(EffectDescriptor& effect);

}  // namespace orvelune::ofx
