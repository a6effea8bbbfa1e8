/*
 * Moves an owner from state to state and runs whichever are set. The public ChangeState looks a
 * state up by id, RevertToPreviousState takes the remembered one, and both end in the private
 * overload, which calls Exit on the old state before Enter on the new.
 */
#pragma once
// A generic finite-state machine: states registered by id, a current, a previous and a
// global state, each called with the owner.
#include <map>
#include <memory>

#include "engine/Log.h"

namespace KStore {

template <typename T, typename TId>
class FSMState {
public:
    virtual ~FSMState() = default;
    virtual TId StateID() const = 0;
    virtual void Enter(T&) {}
    virtual void Execute(T&) {}
    virtual void Exit(T&) {}

protected:
    FSMState() = default;
};

template <typename T, typename TId>
class FSMStateMachine {
public:
    using State = FSMState<T, TId>;

    explicit FSMStateMachine(T& entity) : m_Owner(entity) {}

    // A second state under an id already registered is refused with an error log; the
    // first stays.
    std::shared_ptr<State> RegisterState(std::shared_ptr<State> state) {
        if (!state) return state;
        if (!m_stateRef.emplace(state->StateID(), state).second)
            engine::Log::Error("A state with that definition is already registered");
        return state;
    }
    // Drops only the lookup entry: a state that is current, previous or global stays in use
    // through its own shared pointer.
    void UnRegisterState(const TId& stateID) { m_stateRef.erase(stateID); }

    void ChangeState(const TId& stateID) {
        auto it = m_stateRef.find(stateID);
        if (it == m_stateRef.end()) {
            engine::Log::Error("There is no state assiciated with that definition");
            return;
        }
        ChangeState(it->second);
    }
    void RevertToPreviousState() {
        if (m_PreviousState) ChangeState(m_PreviousState);
    }
    void SetGlobalState(std::shared_ptr<State> globalState) {
        m_GlobalState = std::move(globalState);
        if (m_GlobalState) m_GlobalState->Enter(m_Owner);
    }
    std::shared_ptr<State> GetCurrentState() const { return m_CurrentState; }
    bool IsInState(const TId& stateID) const { return m_CurrentState && m_CurrentState->StateID() == stateID; }
    void Update() {
        // The global state goes first, so a switch made during its Execute decides which current
        // state runs in this same update.
        if (m_GlobalState) m_GlobalState->Execute(m_Owner);
        if (m_CurrentState) m_CurrentState->Execute(m_Owner);
    }

private:
    // Taken by value because RevertToPreviousState passes m_PreviousState, which the first
    // statement overwrites. After A then B, a revert makes A current and B previous, so a second
    // revert returns to B.
    void ChangeState(std::shared_ptr<State> pNewState) {
        m_PreviousState = m_CurrentState;
        if (m_CurrentState) m_CurrentState->Exit(m_Owner);
        m_CurrentState = std::move(pNewState);
        if (m_CurrentState) m_CurrentState->Enter(m_Owner);
    }

    // A reference, so the owner must outlive the machine.
    T& m_Owner;
    std::shared_ptr<State> m_CurrentState, m_PreviousState, m_GlobalState;
    std::map<TId, std::shared_ptr<State>> m_stateRef;
};

}  // namespace KStore
