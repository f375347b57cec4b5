// Paying for something by standing on it: after a short delay, a few coins a frame go from the ledger into
// the price until it is paid. Map blocks' unlock triggers and linked upgrade zones each own one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace shoreline {

class CurrencyManager;

// How to use it (the owner keeps its own scene fields, labels and tweens):
//   Start:        payment.startDelay = m_InteractionStartDelay; payment.stepCount = m_CoinReductionStepCount;
//                 payment.onPaid = [this] { ... };              // the purchase itself, see below
//                 payment.Load(key, m_BaseCost);                // resumes a partly paid price
//   player enters (with coins):  payment.Begin(ledger.GetCurrencyCount(COINS), Time::time());
//   every frame:  switch (payment.Update(ledger, Time::time())) { ... show payment.Remaining() ... }
//   player leaves: payment.End();
//
// Each paying frame takes its share from the ledger as it is now (a decrement, never an absolute write),
// so coins that arrive while the player stands are kept and can pay the rest. The remaining price goes into
// the settings store before the ledger commits the coins, so one commit always holds both: a crash never
// keeps a payment without its price reduction. On the last frame `onPaid` runs before that commit too,
// so whatever it stores (the bought flag, a new level) lands with the coins.
class StandingPayment {
public:
    enum class Step {
        Idle,       // no payment running
        Waiting,    // running, still inside the start delay (or nothing left to pay)
        Paid,       // coins were taken this frame; a price is still left
        OutOfCoins, // the ledger was empty: the payment ended and the remaining price is stored
        Completed,  // the last coins were taken: the payment ended, the stored price removed, onPaid ran
    };

    // Game seconds the player stands before coins start to flow; the first payment comes strictly after.
    float startDelay = 0.5f;
    // Frames over which a price is meant to be paid; 0 or less pays one coin a frame.
    int stepCount = 20;
    // Runs once when the price is paid in full, inside the completing frame and before its coins are
    // taken from the ledger. Optional.
    std::function<void()> onPaid;

    // The price is `fullPrice`, unless the settings store holds a remaining price under `remainingKey`.
    void Load(std::string_view remainingKey, int fullPrice);
    // A new price kept in memory only (a zone's next level); the stored key is left alone.
    void SetRemaining(int price) { m_Remaining = price; }

    // The player stepped on with `coinsOnHand` (the caller checks there is at least one). The per-frame
    // share is fixed here: remaining / stepCount, no more than the coins on hand, at least 1.
    void Begin(int coinsOnHand, float gameTime);
    // The player stepped off: stops, and stores a price that is still left.
    void End();
    // One frame of a running payment.
    Step Update(CurrencyManager& ledger, float gameTime);

    int Remaining() const { return m_Remaining; }
    bool IsOngoing() const { return m_Ongoing; }
    int StepValue() const { return m_StepValue; }
    float StartTime() const { return m_StartTime; }
    const std::string& Key() const { return m_Key; }

    // The per-frame share for a price, a step count and the coins on hand.
    static int ShareFor(int remaining, int stepCount, int coinsOnHand);

private:
    void StoreRemaining() const;

    std::string m_Key;
    int m_Remaining = 0;
    int m_StepValue = 1;
    float m_StartTime = 0.f;
    bool m_Ongoing = false;
};

} // namespace shoreline
