% inverse_z_case - one F(z) = h(z)/D(z) of a fixture script's case list ({name, n0, b, c, d, h},
% h in ascending powers): the inputs rounded to single, the very numbers the program sees, and
% D(z) = (z - 1)^n0 * prod(z - b(i)) * prod(z^2 - c(i) z + d(i)) in descending powers.
function [name, n0, b, cq, dq, h, D] = inverse_z_case(cs)
  name = cs{1}; n0 = cs{2};
  b = double(single(cs{3})); cq = double(single(cs{4})); dq = double(single(cs{5}));
  h = double(single(cs{6}));
  D = 1;
  for i = 1:n0, D = conv(D, [1 -1]); end
  for i = 1:numel(b), D = conv(D, [1 -b(i)]); end
  for i = 1:numel(cq), D = conv(D, [1 -cq(i) dq(i)]); end
  assert(numel(h) == numel(D));
end
