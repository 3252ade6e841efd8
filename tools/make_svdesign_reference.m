% make_svdesign_reference.m - double-precision reference values for the state-variable
% program's session tests, written once into tests/sessions/svdesign/reference.txt.
% Run from the repository root:  octave-cli tools/make_svdesign_reference.m
% Needs GNU Octave with the control package (acker). CI never runs it.
%
% Each case lists its inputs (as the session types them, short decimals so that the typed
% text is the value) and the expected results. Matrices are written row by row. The
% references are formed independently of the program's own formulation: acker for the pole
% placements, the textbook Riccati recursion for the horizon, expm for the hold, and the
% observer equations in their own form for the simulations.
pkg load control
format long
out = fopen('tests/sessions/svdesign/reference.txt', 'w');
fprintf(out, '# Reference values made by tools/make_svdesign_reference.m (GNU Octave %s).\n', version());
fprintf(out, '# One line per item: case name, key, values (matrices row by row).\n');

function put(out, name, key, v)
  v = v.';                                 % row by row
  fprintf(out, '%s %s', name, key);
  fprintf(out, ' %.17g', v(:));
  fprintf(out, '\n');
end

% Desired characteristic polynomial from d(0..n-1) in ascending powers (d(n) = 1).
function p = desired_poles(d)
  p = roots([1 fliplr(d)]);
end

% [SECTION] State feedback of a 3rd-order plant by the formula of Ackermann.
A = [0.9 0.2 0; -0.1 0.8 0.1; 0 0.3 0.7];
b = [0; 0.5; 1];
d = [-0.04875 0.3725 -1];                  % (z - 0.3)(z^2 - 0.7z + 0.1625)
f = acker(A, b, desired_poles(d));
put(out, 'ack3', 'A', A); put(out, 'ack3', 'b', b); put(out, 'ack3', 'd', d);
put(out, 'ack3', 'f', f);

% [SECTION] The 2nd-order plant of the observer, horizon and simulation cases.
A = [1 0.1; 0 0.9];
b = [0.005; 0.1];
c = [1 0];
T = 0.1;
dc = [0.45 -1.2];                          % state feedback: poles 0.6 +- 0.3j
de = [0.16 -0.8];                          % observer error: double pole at 0.4
f = acker(A, b, desired_poles(dc));
kp = acker(A', c', desired_poles(de))';    % prediction observer
kc = acker(A', (c * A)', desired_poles(de))';   % current observer
put(out, 'plant2', 'A', A); put(out, 'plant2', 'b', b); put(out, 'plant2', 'c', c);
put(out, 'plant2', 'T', T); put(out, 'plant2', 'dc', dc); put(out, 'plant2', 'de', de);
put(out, 'plant2', 'f', f); put(out, 'plant2', 'kp', kp); put(out, 'plant2', 'kc', kc);

% [SECTION] Finite-horizon linear-quadratic gains, N = 10, H = 0.
Q = [1 0; 0 0.5];
R = 2;
N = 10;
P = zeros(2);
gains = zeros(N, 2);
for s = N - 1:-1:0
  g = (R + b' * P * b) \ (b' * P * A);
  P = Q + A' * (P - P * b * ((R + b' * P * b) \ (b' * P))) * A;
  gains(s + 1, :) = g;
end
poles = eig(A - b * gains(1, :));
[~, order] = sort(imag(poles));
poles = poles(order);                      % -y first, as the program lists a pair
put(out, 'lq10', 'Q', Q); put(out, 'lq10', 'R', R); put(out, 'lq10', 'N', N);
put(out, 'lq10', 'f1', gains(2, :)); put(out, 'lq10', 'f0', gains(1, :));
put(out, 'lq10', 're', real(poles)); put(out, 'lq10', 'im', imag(poles));

% [SECTION] Zero-order hold against the exact exponential.
F = [0 1; -2 -3];
g = [0; 1];
T = 0.2;
E = expm([F g; 0 0 0] * T);
put(out, 'zoh', 'F', F); put(out, 'zoh', 'g', g); put(out, 'zoh', 'T', T);
put(out, 'zoh', 'P', 14);
put(out, 'zoh', 'A', E(1:2, 1:2)); put(out, 'zoh', 'b', E(1:2, 3));

% [SECTION] Simulations of the 2nd-order plant, 60 points.
L = 60;
x0 = [1; -0.5];

% Closed loop with state feedback, reference 1, output y = [1 0.5]*x.
r = 1;
cy = [1 0.5];
x = x0;
y = zeros(L + 1, 1);
y(1) = cy * x;
for t = 1:L
  x = (A - b * f) * x + b * r;
  y(t + 1) = cy * x;
end
put(out, 'simcl', 'x0', x0); put(out, 'simcl', 'r', r); put(out, 'simcl', 'cy', cy);
put(out, 'simcl', 'y', y);

% Estimated state feedback, reference 0.5, the estimate starting at zero.
% Prediction observer: the output and its estimate.
r = 0.5;
x = x0; xh = [0; 0];
y = zeros(L + 1, 1); yh = zeros(L + 1, 1);
y(1) = c * x; yh(1) = 0;
for t = 1:L
  u = -f * xh + r;
  xh = A * xh + b * u + kp * (c * x - c * xh);
  x = A * x + b * u;
  y(t + 1) = c * x; yh(t + 1) = c * xh;
end
put(out, 'simpred', 'x0', x0); put(out, 'simpred', 'r', r);
put(out, 'simpred', 'y', y); put(out, 'simpred', 'yhat', yh);

% Current observer: state 2 and its estimate.
x = x0; xh = [0; 0];
y = zeros(L + 1, 1); yh = zeros(L + 1, 1);
y(1) = x(2); yh(1) = xh(2);
for t = 1:L
  u = -f * xh + r;
  x = A * x + b * u;
  xbar = A * xh + b * u;
  xh = xbar + kc * (c * x - c * xbar);
  y(t + 1) = x(2); yh(t + 1) = xh(2);
end
put(out, 'simcur', 'x0', x0); put(out, 'simcur', 'r', r);
put(out, 'simcur', 'y', y); put(out, 'simcur', 'yhat', yh);

fclose(out);
