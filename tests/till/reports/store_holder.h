// Another program (a till process of its own holding a transaction) that takes the module's store
// right before one step of the reports' fiscal memory and lets go once the till has waited for it
// in vain once.
#pragma once

#include "day_close_process.h"
#include "port_state.h"
#include "report_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

// Before the named step (its n-th occurrence, "begin#2") the other program takes the store; after
// the first step the store refused, it gives the store back. It lets go only then, however long
// this process waits for it: the wait is made short while it lives.
class HeldBeforeStep : public StepwiseFiscalMemory {
public:
    HeldBeforeStep(TFMProc& fm, std::string step)
        : StepwiseFiscalMemory(fm), step_(std::move(step)), storeWaitMs_(memorix::storeWaitMs())
    {
        if (step_.find('#') == std::string::npos)
            step_ += "#1";
        memorix::setStoreWaitMs(50);
    }
    ~HeldBeforeStep() override { memorix::setStoreWaitMs(storeWaitMs_); }

    bool reached() const { return holder_ != nullptr; }
    bool held() const { return held_; }
    bool refusedWhileHeld() const { return refused_; }

private:
    bool step(const std::string& occurrence, const std::function<bool()>& op) override
    {
        if (!holder_ && occurrence == step_) {
            holder_ = std::make_unique<DayCloseProcess>(QStringLiteral("hold"));
            held_ = holder_->waitFor("held");
        }
        const bool ok = op();
        if (!ok && held_ && fmProc().FMStoreBusy() && !refused_) {
            refused_ = true;
            holder_->goOn();
            EXPECT_EQ(holder_->finish(), 0);
        }
        return ok;
    }

    std::string step_;
    const int storeWaitMs_;
    std::unique_ptr<DayCloseProcess> holder_;
    bool held_ = false;
    bool refused_ = false;
};

