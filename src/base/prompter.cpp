/*
 * Holds one global prompter pointer that falls back to a static answerless ScriptedPrompter;
 * PrompterScope swaps the pointer and restores the saved one, so scopes must nest.
 */
#include "base/prompter.h"
#include "base/scripted_prompter.h"

namespace quenda {

namespace {
Prompter *installed = nullptr;

Prompter &refusingPrompter() {
  static ScriptedPrompter refusing;
  return refusing;
}
} // namespace

Prompter &prompter() { return installed ? *installed : refusingPrompter(); }

void setPrompter(Prompter *p) { installed = p; }

PrompterScope::PrompterScope(Prompter &p) : previous_(installed) { installed = &p; }

PrompterScope::~PrompterScope() { installed = previous_; }

} // namespace quenda
