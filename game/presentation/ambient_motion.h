#pragma once
// Small movers and look-at helpers that give the stadium and the locker room life. Amounts given
// per frame do not depend on the frame time.
#include "engine/core/component.h"
#include "engine/render/cloth.h"

class MoveTransform : public engine::Component {
public:
    engine::Vector3 targetPos1{0, 0, 0}, targetPos2{0, 0, 0};  // local points
    float speed = 1;
    bool canMove = true;
    bool firstMove = false;

    void Start() override { firstMove = true; }
    void Update() override;

protected:
    // The local yaw it turns to on its way.
    virtual float Yaw() const { return firstMove ? 180.0f : 0.0f; }
};

class MoveTransformHorizontal : public MoveTransform {
protected:
    float Yaw() const override { return 180.0f; }
};

class Orbit : public engine::Component {
public:
    float xSpread = 1, zSpread = 1, yOffset = 0;
    engine::Ref<engine::Transform> centerPoint;
    float rotSpeed = 1;
    bool rotateClockwise = false;
    float timer = 0;
    void Update() override;
};

class RotateObject : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    int speed = 0;  // degrees per second
    void Start() override;
    void Update() override;
};

class Lerp : public engine::Component {
public:
    engine::Ref<engine::Transform> trackedObject;
    float interval = 0.5f;
    void Update() override;
};

class LerpAndLook : public Lerp {
public:
    engine::Ref<engine::Transform> lookObject;
    bool lookAway = false;
    void Update() override;
};

class LookAt : public engine::Component {
public:
    engine::Ref<engine::Transform> lookAtTarget;
    bool yOnly = true;
    void Update() override;
};

// Both look at the object tagged "QB" from their start on.
class alwaysFaceCamera : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    void Start() override;
    void Update() override;
};
class alwaysFaceQB : public alwaysFaceCamera {};

class FloatingTitle : public engine::Component {
public:
    engine::Ref<engine::Transform> target;
    float moveSpeed = 1;  // not read
    float rotateSpeed = 1;
    void Update() override;
};

// Turns one degree a second of game time from where it started.
class Blimp : public engine::Component {
public:
    float period = 300;  // not read
    float startY = 0;
    void Start() override;
    void Update() override;
};

class ObjectShake : public engine::Component {
public:
    float linearIntensity = 0.25f;
    float angularIntensity = 5;
    bool isShaking = true;
    bool angularShaking = true;

    void Enable() { isShaking = true; }
    void Disable();
    void SetAngularShaking(bool state);
    void Update() override;
};

// Gusts from the right blowing the cloth on its object to the left, at random strengths and times.
class Wind : public engine::Component {
public:
    float minForce = 1, maxForce = 12;
    float minFrequency = 0.1f, maxFrequency = 1.5f;
    float timer = 0;
    void Update() override;
};
