#pragma once

// The body part an enemy's balloon is tied to. The leg parts are TopLegL to FootR (9 to 14).
enum class BalloonBodyPart : int {
  Head = 0,
  Body = 1,
  TopArmL = 2,
  TopArmR = 3,
  MidArmL = 4,
  MidArmR = 5,
  HandL = 6,
  HandR = 7,
  Hip = 8,
  TopLegL = 9,
  TopLegR = 10,
  MidLegL = 11,
  MidLegR = 12,
  FootL = 13,
  FootR = 14,
};
