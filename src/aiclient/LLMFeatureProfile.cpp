/*
 * Supplies the fixed settings of each AI feature as a plain value built on demand, so there is no
 * shared state to set up first. LLMRequestClient::send reads the result to choose the token limit,
 * both timeouts and the reply form.
 */
#include "aiclient/LLMFeatureProfile.h"

namespace zarvo {

LLMFeatureProfile LLMFeatureProfile::forLab(AILab lab)
{
    switch (lab) {
    case AILab::TextingStyle:
        // A reply trickling in once a minute stays under the 300 s idle limit, yet is cut off at
        // 900 s in total.
        return { lab,
            QStringLiteral("You write practical style guides for drafting text messages. Return JSON only."),
            5000, 300'000, 900'000, true, true };
    case AILab::DontGhost:
        // The list fills the fields in declaration order, so reordering the struct changes their
        // meaning; the omitted last flag keeps its default, false.
        return { lab, QStringLiteral("Return JSON only. You help draft text replies but never send them."),
            2500, 120'000, std::nullopt, false };
    case AILab::Eq:
        return { lab,
            QStringLiteral("You write relationship reflection reports from selected text excerpts. You never "
                           "send messages."),
            3000, 180'000, std::nullopt, false };
    case AILab::WorkPersonal:
        return { lab,
            QStringLiteral("Return JSON only. You classify local text-message excerpts for a user-controlled "
                           "Work/Personal filter. Never draft or send messages."),
            4000, 120'000, std::nullopt, false };
    case AILab::DeepRead:
        return { lab,
            QStringLiteral(
                "You turn aggregate texting statistics into short, playful personality reads. You never "
                "see message bodies. Return JSON only."),
            1500, 180'000, std::nullopt, false };
    }
    // Reached only by a value outside the listed cases; the nested call returns from the first
    // case, so it cannot recurse further.
    return forLab(AILab::TextingStyle);
}

} // namespace zarvo
